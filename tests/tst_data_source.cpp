/*
 * Checks DataSourceFile against the ODBC driver manager and against sample ini files. One case
 * compares userFile() with the user data source path that `odbcinst -j` prints. It runs under a
 * temporary HOME and each state of ODBCINI, and ScopedVariable puts both variables back when the
 * case ends. The other two cases write each row's content into a file in the shared temporary
 * folder, or write no file for a null array. They then compare what declares() and databaseFile()
 * read for the data source corvdb.
 */
#include "datasourcefile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The file in which the program looks for its data source must be the one the
// ODBC driver manager reads, which odbcinst -j names.
class TestDataSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userFileIsTheDriverManagers_data();
    void userFileIsTheDriverManagers();
    void declares_data();
    void declares();
    void databaseFile_data();
    void databaseFile();

private:
    // Lives as long as the test object; every case builds its paths inside it, so a later row
    // overwrites or removes the file an earlier row wrote.
    QTemporaryDir m_dir;
};

namespace {

// Returns the text after the "USER DATA SOURCES" label and its run of dots. For example, a line
// "USER DATA SOURCES..: /home/x/.odbc.ini" gives "/home/x/.odbc.ini". If waitForFinished fails, a
// marker text comes back, so the comparison with userFile() fails with a readable value. If no
// line matches, captured(1) is empty, which the caller's isEmpty check catches.
QString driverManagersUserFile()
{
    QProcess odbcinst;
    odbcinst.start(QStringLiteral("odbcinst"), {QStringLiteral("-j")});
    if (!odbcinst.waitForFinished(10000)) {
        return QStringLiteral("<odbcinst did not answer>");
    }
    // MultilineOption lets ^ and $ match at each line of the output; \.* accepts any number of
    // dots after the label.
    static const QRegularExpression line(QStringLiteral("^USER DATA SOURCES\\.*: (.*)$"),
                                         QRegularExpression::MultilineOption);
    return line.match(QString::fromLocal8Bit(odbcinst.readAllStandardOutput())).captured(1);
}

// Sets or, for a null value, removes an environment variable until the end of the scope.
class ScopedVariable
{
public:
    // The old state is read before anything changes, so the destructor can tell an unset variable
    // from one set to empty. A null QString unsets the variable, while an empty but non-null
    // QString sets it to empty.
    ScopedVariable(const char *name, const QString &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, QFile::encodeName(value));
        }
    }
    // Puts back exactly the prior state; objects declared later in a scope are destroyed first, so
    // several variables unwind in reverse order.
    ~ScopedVariable()
    {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }
    // Copying is deleted because each copy would restore the variable again on destruction.
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as the string literals used
    // here do.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// The three rows are ODBCINI naming a file, ODBCINI set but empty, and ODBCINI unset; the null
// QString in the last row makes ScopedVariable call qunsetenv.
void TestDataSource::userFileIsTheDriverManagers_data()
{
    QTest::addColumn<QString>("odbcIni");
    QTest::newRow("ODBCINI set") << m_dir.filePath(QStringLiteral("chosen.ini"));
    QTest::newRow("ODBCINI empty") << QString(QLatin1String(""));
    QTest::newRow("ODBCINI unset") << QString();
}

void TestDataSource::userFileIsTheDriverManagers()
{
    QFETCH(QString, odbcIni);
    // A home other than the account's, as with HOME=/some/dir ./run.sh.
    const QString home = m_dir.filePath(QStringLiteral("elsewhere"));
    const ScopedVariable homeVariable("HOME", home);
    const ScopedVariable iniVariable("ODBCINI", odbcIni);

    // Asked under the same changed environment, so the expected path is what the driver manager
    // itself would read now.
    const QString expected = driverManagersUserFile();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(DataSourceFile::userFile(), expected);
    // With ODBCINI empty or unset, the user file must not come from the changed HOME.
    if (odbcIni.isEmpty()) {
        QVERIFY2(!DataSourceFile::userFile().startsWith(home), qPrintable(DataSourceFile::userFile()));
    }
}

// Per the rows, a section header counts when it matches case-insensitively, with blanks and CRLF
// around it. A longer name like corvdb2 or the name inside a value does not count, and an empty
// file or no file gives false.
void TestDataSource::declares_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("declared");
    QTest::newRow("own section") << QByteArray("[other]\nDriver=SQLite3\n\n[corvdb]\nDriver=SQLite3\n") << true;
    QTest::newRow("other case, blanks around") << QByteArray("  [CorvDB]  \r\nDriver=SQLite3\r\n") << true;
    QTest::newRow("only other sections") << QByteArray("[corvdb2]\nDriver=SQLite3\n") << false;
    QTest::newRow("named in a value only") << QByteArray("[x]\nDescription=[corvdb]x\n") << false;
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("no file") << QByteArray() << false;
}

void TestDataSource::declares()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, declared);
    const QString path = m_dir.filePath(QStringLiteral("declares.ini"));
    // Clears the previous row's file; the "no file" row relies on this to test a missing file.
    QFile::remove(path);
    // QByteArray("") is empty but not null, so the "empty file" row writes a zero-length file,
    // while QByteArray() writes none.
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(DataSourceFile::declares(path, QStringLiteral("corvdb")), declared);
}

// Per the rows, the key is taken only inside the corvdb section and must match whole and
// case-insensitively. The value is trimmed at both ends but keeps inner blanks, and the ';' line's
// value is not the one expected. Otherwise a null QString comes back.
void TestDataSource::databaseFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("database");
    QTest::newRow("own entry") << QByteArray("[corvdb]\nDriver=SQLite3\nDatabase=/data/corvdb.sqlite\nBigInt=1\n")
                               << QStringLiteral("/data/corvdb.sqlite");
    QTest::newRow("key without case, blanks around")
        << QByteArray("[CorvDB]\r\n  database  =  /data/with blank.sqlite  \r\n")
        << QStringLiteral("/data/with blank.sqlite");
    QTest::newRow("another entry's file is not ours")
        << QByteArray("[other]\nDatabase=/data/other.sqlite\n[corvdb]\nDriver=SQLite3\n[third]\nDatabase=/x\n")
        << QString();
    QTest::newRow("commented out") << QByteArray("[corvdb]\n;Database=/data/old.sqlite\nDatabase=/data/new.sqlite\n")
                                   << QStringLiteral("/data/new.sqlite");
    QTest::newRow("key only in a longer key") << QByteArray("[corvdb]\nDatabaseName=/data/x.sqlite\n") << QString();
    QTest::newRow("no entry") << QByteArray("[corvdb2]\nDatabase=/data/x.sqlite\n") << QString();
    QTest::newRow("no file") << QByteArray() << QString();
}

void TestDataSource::databaseFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, database);
    const QString path = m_dir.filePath(QStringLiteral("database.ini"));
    QFile::remove(path);
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(DataSourceFile::databaseFile(path, QStringLiteral("corvdb")), database);
}

QTEST_APPLESS_MAIN(TestDataSource)
#include "tst_data_source.moc"
