#pragma once

#include <QString>

class All_DataBase;
class QWidget;

// Imports a contact file line by line through the import writers. A line that
// cannot be imported is skipped with a trace; a line whose customer and
// membership both exist is overwritten when the subscriber says yes.
class ContactImport
{
public:
    enum class Outcome {
        Unreadable, // the file could not be opened or decoded; nothing was written
        Completed,
        Offline, // the account server could not be reached; the lines before stay
    };
    struct Result
    {
        Outcome outcome;
        int count; // lines entered, overwrites included
    };

    explicit ContactImport(All_DataBase &db) : m_db(db) {}

    // The overwrite question is asked with parent as its owner.
    Result run(const QString &path, QWidget *parent);

private:
    All_DataBase &m_db;
};
