#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The moment a reservation denotes, from the items of the date and time combos.
// The hour combos run "01" to "24" and the minute combos "01" to "60": hour 24 is
// 00 of the next day and minute 60 the next hour's 00. The gateway's 12 digits and
// the message log both go through here so they always name the same moment.
namespace ReservationMoment {

// Year of 4 digits, or 2 digits in this century; nullopt when a part is not a number
// in its range or the date does not exist (02/31).
std::optional<QDateTime> fromParts(const QString &year, const QString &month, const QString &day, const QString &hour,
                                   const QString &minute);

// The log's reservation texts: "MM/dd/yyyy HH:mm" (send card) or "yy/MM/dd HH:mm" (reminders).
std::optional<QDateTime> fromLogText(const QString &text);

// Whether the moment lies after the minute that now falls in. A reservation for the
// present minute or an earlier one would go out at once, not as reserved.
bool isAhead(const QDateTime &moment, const QDateTime &now);

// yyyyMMddHHmm, as the gateway's rdate expects.
QString gatewayDigits(const QDateTime &moment);

} // namespace ReservationMoment
