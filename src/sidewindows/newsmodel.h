#pragma once

#include "checkabletablemodel.h"

#include <QDateTime>

#include <optional>

class All_DataBase;

// The due anniversaries of the signed-in subscriber (date, kind, customer, number),
// each with a tick, and the booking of a reminder for every ticked one.
class NewsModel : public CheckableTableModel
{
    Q_OBJECT

public:
    enum class Result {
        NothingTicked, // nothing ticked, or no rows
        LowBalance,    // the balance does not cover one price per ticked reminder
        Confirmed,     // every ticked reminder was booked, at least one confirmed by the server
        Silent,        // nothing confirmed, or the booking could not start (traced)
        Incomplete,    // some or all ticked reminders could not be booked; they stay in the table
        NoTiming,      // the subscriber has not chosen a reminder time; nothing was booked
    };
    struct Booking
    {
        Result result = Result::Silent;
        qsizetype booked = 0;       // accepted by the gateway (method "1", charged) or logged (method "2")
        qsizetype unlogged = 0;     // of those, sent through the gateway but missing from the history
        bool databaseInUse = false; // the booking stopped: another program holds the local database
    };

    explicit NewsModel(All_DataBase &db, QObject *parent = nullptr);

    // Books a reminder for each ticked row: under method "1" a reserved message to the
    // own number through the gateway, then the log row and the confirmation. Booked
    // rows leave the table; the others keep their ticks.
    Booking confirm_Resv();

    // "Corvella알림서비스입니다.<date>은 <name>의 <kind>입니다."
    static QString reminderText(const QString &date, const QString &kind, const QString &name);

private:
    struct Reminder
    {
        int row = 0;
        QString date;
        QString kind;
        QString name;
        QString phone;
        QDateTime moment;
    };

    void load();
    std::optional<QDateTime> sendMoment(const QString &date);
    // Keeps the rows that were not booked, with their ticks.
    void keepRowsExcept(const QList<int> &booked);

    All_DataBase &m_db;
};
