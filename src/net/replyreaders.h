#pragma once

#include "bytesource.h"

#include <optional>

// The two servers' replies as read from a byte source.
namespace ReplyReaders {

// One account-server frame: a 2-byte big-endian length and that many bytes of
// modified UTF-8. The text, or nullopt with the reason in why.
std::optional<QString> accountFrame(ByteSource &source, QString *why);

// One gateway reply: a 4-byte big-endian signed integer. nullopt with the reason
// in why when the four bytes do not all arrive.
std::optional<qint32> gatewayReply(ByteSource &source, QString *why);

} // namespace ReplyReaders
