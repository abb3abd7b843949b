/*
 * Turns the texts of the date and time combos, or of the message log, into one local moment, and
 * renders a moment as the gateway's twelve digits. fromParts checks each part as plain digits and
 * a real date, then rolls hour 24 and minute 60 forward. fromLogText only picks the parts out of
 * its two layouts and hands them to fromParts, so both paths share every check.
 */
#include "reservationmoment.h"

#include <QRegularExpression>

namespace {

// Digits only (toInt alone would accept signs and blanks); -1 otherwise.
int number(const QString &text, int minDigits, int maxDigits)
{
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    // Length is checked before the pattern, so "+5", " 7" or a 3-digit year give -1 rather than a
    // number.
    if (text.size() < minDigits || text.size() > maxDigits || !digits.match(text).hasMatch()) {
        return -1;
    }
    return text.toInt();
}

} // namespace

namespace ReservationMoment {

std::optional<QDateTime> fromParts(const QString &year, const QString &month, const QString &day, const QString &hour,
                                   const QString &minute)
{
    // A 2-digit year is read as 20yy ("07" gives 2007); any other length must be exactly 4 digits.
    int y = year.size() == 2 ? number(year, 2, 2) : number(year, 4, 4);
    if (year.size() == 2 && y >= 0) {
        y += 2000;
    }
    const int m = number(month, 1, 2);
    const int d = number(day, 1, 2);
    const int h = number(hour, 1, 2);
    const int min = number(minute, 1, 2);
    const QDate date(y, m, d);
    // Hour 0 and minute 0 also pass, besides the combos' upper ends 24 and 60.
    if (y < 0 || !date.isValid() || h < 0 || h > 24 || min < 0 || min > 60) {
        return std::nullopt;
    }
    // Whole days and minutes rather than addSecs, so a daylight-saving shift cannot move the wall clock.
    const int minutes = h * 60 + min;
    // Example: hour "24" and minute "60" give 1500 minutes; 1500 / 1440 is 1 extra day and 1500 %
    // 1440 is 60, so the result is 01:00 of the next day.
    return QDateTime(date.addDays(minutes / (24 * 60)), QTime((minutes % (24 * 60)) / 60, minutes % 60));
}

std::optional<QDateTime> fromLogText(const QString &text)
{
    static const QRegularExpression card(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{2})/([0-9]{2})/([0-9]{4}) ([0-9]{2}):([0-9]{2})")));
    static const QRegularExpression reminder(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{2})/([0-9]{2})/([0-9]{2}) ([0-9]{2}):([0-9]{2})")));
    // The card layout is tried first; its third field needs 4 digits, so a reminder text, whose
    // fields are all 2 digits, never matches it.
    if (const QRegularExpressionMatch m = card.match(text); m.hasMatch()) {
        return fromParts(m.captured(3), m.captured(1), m.captured(2), m.captured(4), m.captured(5));
    }
    if (const QRegularExpressionMatch m = reminder.match(text); m.hasMatch()) {
        return fromParts(m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5));
    }
    return std::nullopt;
}

bool isAhead(const QDateTime &moment, const QDateTime &now)
{
    const QTime time = now.time();
    // Now is cut to its minute, so at 10:15:40 a moment of 10:15 is not ahead and one of 10:16 is.
    return moment > QDateTime(now.date(), QTime(time.hour(), time.minute()));
}

QString gatewayDigits(const QDateTime &moment)
{
    // Zero-padded, so month 3 and minute 5 come out as 03 and 05: always 12 digits for a 4-digit
    // year.
    return moment.toString(QStringLiteral("yyyyMMddHHmm"));
}

} // namespace ReservationMoment
