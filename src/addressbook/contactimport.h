#pragma once

#include <QString>

#include <functional>
#include <memory>

class All_DataBase;
class QIODevice;
class QWidget;

// Imports a contact file line by line through the import writers, reading the file
// as it goes. A line that cannot be imported is skipped with a trace; a line whose
// customer and membership both exist is overwritten when the subscriber says yes.
class ContactImport
{
public:
    enum class Outcome {
        Unreadable, // no regular file, or it could not be opened or read; nothing was imported
        Completed,
        CutShort, // a read failed part way; the lines before it stay, the rest was not read
        Offline, // the account server could not be reached; the lines before stay
    };
    // Opens the file at path for reading; answers a device that is not open, with
    // its error string, when it cannot.
    using Opener = std::function<std::unique_ptr<QIODevice>(const QString &path)>;
    struct Result
    {
        Outcome outcome;
        int count; // lines entered, overwrites included
        int skipped = 0; // lines that could not be imported; blank lines are not counted
    };

    // How far the import has come. The file is read twice: first only to count its
    // lines, then to import them.
    struct Progress
    {
        bool counting;    // the first pass; the lines are not known yet
        qsizetype done;   // lines imported or skipped, in the second pass
        qsizetype total;  // lines in the file, in the second pass
        qint64 bytesRead; // of this pass
        qint64 bytes;     // in the file; 0 when not known
    };

    explicit ContactImport(All_DataBase &db) : m_db(db) {}

    // Called often during both passes over the file, also while a line is skipped or
    // a very long line read, so the window can show how far an import has come.
    void setProgress(std::function<void(const Progress &)> progress) { m_progress = std::move(progress); }
    // In place of opening the file itself, so a test can read through a device that fails.
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // The overwrite question is asked with parent as its owner.
    Result run(const QString &path, QWidget *parent);

private:
    All_DataBase &m_db;
    std::function<void(const Progress &)> m_progress;
    Opener m_opener;
};
