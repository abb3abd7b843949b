#include "addressbookcard.h"
#include "all_database.h"
#include "codec.h"
#include "contactfile.h"
#include "contactwriters.h"
#include "fakeaccountserver.h"
#include "livewindows.h"
#include "paintgaps.h"
#include "recorders.h"
#include "stringtreemodel.h"
#include "tablemodel1.h"
#include "testenvironment.h"

#include <QBuffer>
#include <QLocalServer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kUser = QStringLiteral("kim");
const QString kTime = QStringLiteral("2026-12-16 09:00:00");

const QString kImportHint = QStringLiteral("전화번호,이름,그룹명,이메일주소 순서로 입력하셨나요?\n"
                                           "전화번호,이름,그룹명은 필수입력사항입니다");

// Large enough that a pass over them takes a while.
constexpr int kSkippedLines = 1000000;
constexpr qint64 kZerosBytes = qint64(1) << 30;

// The sentence after the summary when a read failed part way.
const QString kRestUnread = QStringLiteral("\n파일의 나머지는 읽을 수 없어 입력하지 못했습니다");

// The box for a file that cannot be read at all.
QString unreadable(const QString &path)
{
    return QStringLiteral("파일을 읽을 수 없습니다.\n") + path;
}

QString summary(int count, int skipped = 0)
{
    QString text = QStringLiteral("총 [%1]건의 데이터를 입력하였습니다").arg(count);
    if (skipped > 0) {
        text += QStringLiteral("\n입력할 수 없는 [%1]건은 건너뛰었습니다").arg(skipped);
    }
    return text;
}

QStringList treePaths(const StringTreeModel &model)
{
    const QModelIndex root = model.rootIndex();
    QStringList paths;
    for (int g = 0; g < model.rowCount(root); ++g) {
        const QModelIndex group = model.index(g, 0, root);
        for (int m = 0; m < model.rowCount(group); ++m) {
            paths << group.data().toString() + QLatin1Char('/') + model.index(m, 0, group).data().toString();
        }
    }
    return paths;
}

// The lines a reader gives for the bytes, a line without text as "(skipped)".
QStringList readLines(const QByteArray &bytes, qsizetype maxLineBytes, qsizetype chunkBytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    ContactFile::Reader reader(buffer, maxLineBytes, chunkBytes);
    QStringList lines;
    while (const std::optional<ContactFile::Line> line = reader.next()) {
        lines << line->text.value_or(QStringLiteral("(skipped)"));
    }
    return lines;
}

// Gives its bytes, then fails every read, as a disk with a bad sector would.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(const QByteArray &bytes) : m_bytes(bytes) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_bytes.isEmpty()) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = std::min<qint64>(maxSize, m_bytes.size());
        std::memcpy(data, m_bytes.constData(), size_t(n));
        m_bytes.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
};

// A file on a disk that fails from failAt on, as at a bad sector: every read there
// fails, in every pass over the file, or, with afterFirstPass, only once the file
// has been read whole (a disk that starts failing while the file is imported).
class FailingFrom : public QBuffer
{
public:
    FailingFrom(const QByteArray &bytes, qint64 failAt, bool afterFirstPass)
        : m_bytes(bytes), m_failAt(failAt), m_failing(!afterFirstPass)
    {
        setBuffer(&m_bytes);
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_failing) {
            if (pos() >= m_failAt) {
                setErrorString(QStringLiteral("Input/output error"));
                return -1;
            }
            maxSize = std::min(maxSize, m_failAt - pos());
        }
        const qint64 read = QBuffer::readData(data, maxSize);
        m_failing = m_failing || read == 0;
        return read;
    }

private:
    QByteArray m_bytes;
    const qint64 m_failAt;
    bool m_failing;
};

// Imports the file at path in a child process through the import button, with every
// read of the file failing from failAt on; answers the boxes it showed and sets
// errors to its standard error.
QStringList importInChild(const QString &path, qint64 failAt, const QString &user, const QString &loginTime,
                          QByteArray &errors)
{
    QTemporaryDir dir;
    const QString boxesFile = dir.filePath(QStringLiteral("boxes"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Before what is preloaded already, which the child keeps (the sanitizer run preloads a library).
    const QString preloaded = environment.value(QStringLiteral("LD_PRELOAD"));
    environment.insert(QStringLiteral("LD_PRELOAD"),
                       preloaded.isEmpty() ? QStringLiteral(INTERPOSER)
                                           : QStringLiteral(INTERPOSER) + QLatin1Char(':') + preloaded);
    // The interposer knows the file by the real path that its descriptor names.
    environment.insert(QStringLiteral("CORVELLA_FAIL_READS"), QFileInfo(path).canonicalFilePath());
    environment.insert(QStringLiteral("CORVELLA_FAIL_READS_FROM"), QString::number(failAt));
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.start(QStringLiteral(IMPORT_CHILD), {user, loginTime, path, boxesFile});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        errors = child.readAllStandardError();
        return {QStringLiteral("(import_child failed)")};
    }
    errors = child.readAllStandardError();
    QFile shown(boxesFile);
    if (!shown.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("(no boxes written)")};
    }
    QStringList texts;
    for (const QByteArray &line : shown.readAll().split('\n')) {
        if (!line.isEmpty()) {
            texts << QString::fromUtf8(line).replace(QLatin1String("\\n"), QLatin1String("\n"));
        }
    }
    return texts;
}

QStringList tableRows(const TableModel1 &model)
{
    QStringList rows;
    for (const TableModel1::Row &row : model.rows()) {
        rows << row.name + QLatin1Char('|') + row.phone;
    }
    return rows;
}

} // namespace

class TestContactImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void encodingsGiveSameRows_data();
    void encodingsGiveSameRows();
    void invalidLineIsSkipped_data();
    void invalidLineIsSkipped();
    void mixedFileCountsSkippedLines();
    void undecodableLineIsSkipped_data();
    void undecodableLineIsSkipped();
    void fieldsUpToTheFrameAreImported_data();
    void fieldsUpToTheFrameAreImported();
    void readerCutsLines_data();
    void readerCutsLines();
    void readerStopsAtAFailedRead();
    void fieldsOfALine_data();
    void fieldsOfALine();
    void existingLineAsksToOverwrite();
    void knownCustomerJoinsNewGroupWithoutCounting();
    void existingGroupIsNotInsertedAgain();
    void importThroughButtonShowsNewContacts();
    void onlyCsvFilesAreImported_data();
    void onlyCsvFilesAreImported();
    void unreachableServerStopsImport();
    void unreadableFileIsToldInABox_data();
    void unreadableFileIsToldInABox();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void readFailingPartWayShowsWhatWasImported_data();
    void readFailingPartWayShowsWhatWasImported();
    void shortNumberGroupUpdateStillWritesGroup();
    void slowImportShowsProgressAndPaints_data();
    void slowImportShowsProgressAndPaints();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    QStringList customers() const
    {
        return m_env.rows(QStringLiteral("SELECT tel_grp, tel_no, cust_name, mail_id, regi_date FROM cust_mst "
                                         "WHERE user_id = 'kim' ORDER BY tel_no"));
    }
    QStringList memberships() const
    {
        return m_env.rows(QStringLiteral("SELECT grp_name, tel_grp, tel_no, cust_name FROM cust_grp_lst "
                                         "WHERE user_id = 'kim' ORDER BY tel_no"));
    }

    TestEnvironment m_env;
    FakeAccountServer m_server;
    RecordingBoxes m_boxes;
    LiveWindows m_liveWindows;
};

void TestContactImport::initTestCase()
{
    QVERIFY(m_server.port() != 0);
    m_env.setSetting(QStringLiteral("account/host"), QStringLiteral("127.0.0.1"));
    m_env.setSetting(QStringLiteral("account/port"), m_server.port());
}

void TestContactImport::init()
{
    QVERIFY(m_env.resetDatabase());
    m_server.reset();
    m_boxes.clear();
    m_boxes.answers.clear();
    m_boxes.defaultAnswer = true;
    User::userid = kUser;
    User::login_time = kTime;
}

QString TestContactImport::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_env.path() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

void TestContactImport::encodingsGiveSameRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("0111234567,똠방 김,친구,kim@example.com\n0162223333,이영희,가족\n");
    QTest::newRow("cp949") << Codec::toCp949(text);
    QTest::newRow("utf-8") << text.toUtf8();
    QTest::newRow("utf-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("cp949 with CR LF") << Codec::toCp949(
        QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    // As some editors save a file: every line ended by a lone CR.
    const QString loneCr = QString(text).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    QTest::newRow("utf-8 with lone CR") << loneCr.toUtf8();
    QTest::newRow("cp949 with lone CR") << Codec::toCp949(loneCr);
    QTest::newRow("utf-8 line, then cp949 line")
        << QStringLiteral("0111234567,똠방 김,친구,kim@example.com\r\n").toUtf8() +
               Codec::toCp949(QStringLiteral("0162223333,이영희,가족\r\n"));
}

void TestContactImport::encodingsGiveSameRows()
{
    QFETCH(QByteArray, bytes);
    All_DataBase db;
    AddressBookCard card(db);
    card.getContents(writeFile(QStringLiteral("contacts.csv"), bytes));
    QCOMPARE(m_boxes.texts(), QStringList{summary(2)});
    QCOMPARE(customers(), (QStringList{QStringLiteral("011|1234567|똠방 김|kim@example.com|") + kTime,
                                       QStringLiteral("016|2223333|이영희|없음|") + kTime}));
    QCOMPARE(memberships(),
             (QStringList{QStringLiteral("친구|011|1234567|똠방 김"), QStringLiteral("가족|016|2223333|이영희")}));
    QCOMPARE(m_env.rows(QStringLiteral("SELECT grp_name, grp_desc FROM grp_mst ORDER BY grp_name")),
             (QStringList{QStringLiteral("가족|가족"), QStringLiteral("친구|친구")}));
    QCOMPARE(m_server.requestTexts().mid(0, 3),
             (QStringList{QStringLiteral("cmd=in_cust_mst2&user_id=kim&tel_grp=011&tel_no=1234567&cust_name=똠방 김&"
                                         "mail_id=kim@example.com&regi_date=") +
                              kTime,
                          QStringLiteral("cmd=in_grp_mst&grp_name=친구&user_id=kim&grp_desc=친구&regi_date=") + kTime,
                          QStringLiteral("cmd=in_cust_grp_lst&user_id=kim&tel_grp=011&tel_no=1234567&grp_name=친구&"
                                         "cust_name=똠방 김&regi_date=") +
                              kTime}));
    QCOMPARE(m_server.requestTexts().size(), 6);
}

void TestContactImport::invalidLineIsSkipped_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("skipped");
    QTest::newRow("too few fields") << QStringLiteral("0113334444,박,") << 1;
    // A blank line holds no contact, so the summary does not count it.
    QTest::newRow("empty line") << QString() << 0;
    QTest::newRow("letters in the number") << QStringLiteral("011333444a,박,친구") << 1;
    QTest::newRow("number too short") << QStringLiteral("011,박,친구") << 1;
    QTest::newRow("number too long") << QStringLiteral("011333344445,박,친구") << 1;
    // Numbers the gateway would refuse could never be sent to.
    QTest::newRow("prefix 010") << QStringLiteral("01033334444,박,친구") << 1;
    QTest::newRow("prefix 012") << QStringLiteral("0123334444,박,친구") << 1;
    QTest::newRow("six digits after the prefix") << QStringLiteral("011333444,박,친구") << 1;
    QTest::newRow("& in the name") << QStringLiteral("0113334444,박&최,친구") << 1;
    QTest::newRow("= in the e-mail") << QStringLiteral("0113334444,박,친구,a=b@example.com") << 1;
    // Too long for one request frame: such a line could never go out.
    QTest::newRow("name of 70,000 characters")
        << QStringLiteral("0113334444,") + QString(70000, QChar(0xBC15)) + QStringLiteral(",친구") << 1;
    // 4 bytes each in the file, 6 in a request.
    QTest::newRow("name of 12,000 emoji")
        << QStringLiteral("0113334444,") + QStringLiteral("😀").repeated(12000) + QStringLiteral(",친구") << 1;
    // The group request carries the group twice, as name and description.
    QTest::newRow("group too long twice over")
        << QStringLiteral("0113334444,박,") + QString(33000, QLatin1Char('g')) << 1;
}

void TestContactImport::invalidLineIsSkipped()
{
    QFETCH(QString, line);
    QFETCH(int, skipped);
    All_DataBase db;
    AddressBookCard card(db);
    const QString text = QStringLiteral("0111234567,김,친구\n") + line + QStringLiteral("\n0162223333,이,가족\n");
    card.getContents(writeFile(QStringLiteral("contacts.csv"), text.toUtf8()));
    QCOMPARE(m_boxes.texts(), QStringList{summary(2, skipped)});
    QCOMPARE(memberships(),
             (QStringList{QStringLiteral("친구|011|1234567|김"), QStringLiteral("가족|016|2223333|이")}));
    // Nothing of the skipped line reached the server.
    QCOMPARE(m_server.requestTexts().size(), 6);
}

void TestContactImport::mixedFileCountsSkippedLines()
{
    All_DataBase db;
    AddressBookCard card(db);
    card.getContents(writeFile(QStringLiteral("contacts.csv"),
                               QStringLiteral("0111234567,김,친구\n"
                                              "01098765432,최,친구\n"
                                              "\n"
                                              "0162223333,이,가족\n"
                                              "0173334444,박\n"
                                              "0109998888,정,가족,j@example.com\n"
                                              "01844445555,윤,가족\n")
                                   .toUtf8()));
    QCOMPARE(m_boxes.texts(), QStringList{summary(3, 3)});
    QCOMPARE(customers(), (QStringList{QStringLiteral("011|1234567|김|없음|") + kTime,
                                       QStringLiteral("016|2223333|이|없음|") + kTime,
                                       QStringLiteral("018|44445555|윤|없음|") + kTime}));
    QVERIFY(m_server.requestTexts().filter(QStringLiteral("tel_grp=010")).isEmpty());
}

// A byte that is neither UTF-8 nor code page 949 (a Latin-1 "é" typed into a
// Korean spreadsheet, a stray byte in a UTF-8 file) costs its own line only.
void TestContactImport::undecodableLineIsSkipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("badLine");
    const QByteArray kim = Codec::toCp949(QStringLiteral("0111234567,김,친구"));
    const QByteArray lee = Codec::toCp949(QStringLiteral("0162223333,이,가족"));
    const QByteArray beforeComma = QByteArray("0173334444,Ren\xE9") + Codec::toCp949(QStringLiteral(",친구"));
    const QByteArray atLineEnd = Codec::toCp949(QStringLiteral("0173334444,박,Ren")) + '\xE9';
    QTest::newRow("before a comma, middle line") << kim + '\n' + beforeComma + '\n' + lee + '\n' << 2;
    QTest::newRow("before CR LF, middle line") << kim + "\r\n" + atLineEnd + "\r\n" + lee + "\r\n" << 2;
    QTest::newRow("last line without line end") << kim + '\n' + lee + '\n' + atLineEnd << 3;
    const QByteArray kimUtf8 = QStringLiteral("0111234567,김,친구").toUtf8();
    const QByteArray leeUtf8 = QStringLiteral("0162223333,이,가족").toUtf8();
    const QByteArray stray = QStringLiteral("0173334444,박").toUtf8() + '\xFF' + QStringLiteral(",친구").toUtf8();
    QTest::newRow("utf-8, stray byte in the middle line") << kimUtf8 + '\n' + stray + '\n' + leeUtf8 + '\n' << 2;
    QTest::newRow("utf-8 with byte-order mark, stray byte in the first line")
        << QByteArray("\xEF\xBB\xBF") + stray + "\r\n" + kimUtf8 + "\r\n" + leeUtf8 + "\r\n"
        << 1;
    QTest::newRow("utf-8 and cp949 lines, stray byte") << kimUtf8 + '\r' + stray + '\r' + lee + '\r' << 2;
}

void TestContactImport::undecodableLineIsSkipped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, badLine);
    All_DataBase db;
    AddressBookCard card(db);
    QByteArray trace;
    {
        CapturedOutput out(1);
        card.getContents(writeFile(QStringLiteral("contacts.csv"), bytes));
        trace = out.text();
    }
    QCOMPARE(m_boxes.texts(), QStringList{summary(2, 1)});
    QCOMPARE(customers(), (QStringList{QStringLiteral("011|1234567|김|없음|") + kTime,
                                       QStringLiteral("016|2223333|이|없음|") + kTime}));
    QCOMPARE(memberships(),
             (QStringList{QStringLiteral("친구|011|1234567|김"), QStringLiteral("가족|016|2223333|이")}));
    QCOMPARE(m_server.requestTexts().size(), 6);
    QVERIFY(trace.contains(QStringLiteral("주소록 %1번째 줄 건너뜀").arg(badLine).toUtf8()));
}

// The longest request of a line is the group's, which carries the group twice: a
// group that just fits goes out, one character more and the line is skipped
// before anything is sent.
void TestContactImport::fieldsUpToTheFrameAreImported_data()
{
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("imported");
    QTest::newRow("as long as fits") << 0 << true;
    QTest::newRow("one character more") << 1 << false;
}

void TestContactImport::fieldsUpToTheFrameAreImported()
{
    QFETCH(int, extra);
    QFETCH(bool, imported);
    const qsizetype around =
        Codec::toModifiedUtf8(QStringLiteral("cmd=in_grp_mst&grp_name=&user_id=kim&grp_desc=&regi_date=") + kTime)
            .size();
    const QString group(int((Socket_Client_log::kMaxFrameBytes - around) / 2) + extra, QLatin1Char('g'));
    All_DataBase db;
    AddressBookCard card(db);
    card.getContents(
        writeFile(QStringLiteral("contacts.csv"),
                  QStringLiteral("0111234567,김,친구\n0173334444,박,%1\n0162223333,이,가족\n").arg(group).toUtf8()));
    QCOMPARE(m_boxes.texts(), QStringList{imported ? summary(3) : summary(2, 1)});
    QCOMPARE(customers().size(), imported ? 3 : 2);
    QCOMPARE(m_server.requestTexts().size(), imported ? 9 : 6);
    QCOMPARE(m_server.requestTexts().filter(QStringLiteral("tel_no=3334444")).isEmpty(), !imported);
    if (imported) {
        qsizetype longest = 0;
        for (const FakeAccountServer::Request &request : m_server.requests()) {
            longest = std::max(longest, request.frame.size() - 2);
        }
        QVERIFY2(longest >= Socket_Client_log::kMaxFrameBytes - 1, qPrintable(QString::number(longest)));
    }
}

// Line ends as a text reader has them, whatever the read chunk: a CR LF pair cut
// between two chunks is one line end. A line longer than the limit is passed over.
void TestContactImport::readerCutsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxLineBytes");
    QTest::addColumn<QStringList>("lines");
    const int frame = int(Socket_Client_log::kMaxFrameBytes);
    QTest::newRow("LF") << QByteArray("ab\ncd\n") << frame << QStringList{"ab", "cd"};
    QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\n") << frame << QStringList{"ab", "cd"};
    QTest::newRow("lone CR") << QByteArray("ab\rcd\ref") << frame << QStringList{"ab", "cd", "ef"};
    QTest::newRow("LF CR is two line ends") << QByteArray("ab\n\rcd") << frame << QStringList{"ab", "", "cd"};
    QTest::newRow("CR, then CR LF") << QByteArray("ab\r\r\ncd\r") << frame << QStringList{"ab", "", "cd"};
    QTest::newRow("only a line end") << QByteArray("\r\n") << frame << QStringList{""};
    QTest::newRow("empty file") << QByteArray() << frame << QStringList{};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + "ab\rcd" << frame << QStringList{"ab", "cd"};
    QTest::newRow("utf-8 and cp949 lines")
        << QStringLiteral("김\r").toUtf8() + Codec::toCp949(QStringLiteral("똠방\r\n")) + QStringLiteral("이").toUtf8()
        << frame << QStringList{QStringLiteral("김"), QStringLiteral("똠방"), QStringLiteral("이")};
    QTest::newRow("stray byte costs its own line")
        << QStringLiteral("김\n").toUtf8() + "a\xFF\r" + QStringLiteral("이").toUtf8() << frame
        << QStringList{QStringLiteral("김"), QStringLiteral("(skipped)"), QStringLiteral("이")};
    QTest::newRow("line over the limit") << QByteArray("abcd\nabcde\r\nxy") << 4
                                         << QStringList{"abcd", "(skipped)", "xy"};
    QTest::newRow("line over the limit at the end")
        << QByteArray("ab\nabcdefgh") << 4 << QStringList{"ab", "(skipped)"};
}

void TestContactImport::readerCutsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxLineBytes);
    QFETCH(QStringList, lines);
    for (const qsizetype chunkBytes : {1, 2, 3, 5, 64 * 1024}) {
        QCOMPARE(readLines(bytes, maxLineBytes, chunkBytes), lines);
        QByteArray data = bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        ContactFile::Reader counter(buffer, maxLineBytes, chunkBytes);
        qsizetype counted = 0;
        while (counter.skip()) {
            ++counted;
        }
        QCOMPARE(counted, lines.size());
    }
}

// The lines before a failed read are read; the line it cut off is not.
void TestContactImport::readerStopsAtAFailedRead()
{
    FailingDevice device("ab\ncd\r\nef");
    ContactFile::Reader reader(device, Socket_Client_log::kMaxFrameBytes, 4);
    QStringList lines;
    while (const std::optional<ContactFile::Line> line = reader.next()) {
        lines << line->text.value_or(QStringLiteral("(skipped)"));
    }
    QCOMPARE(lines, (QStringList{QStringLiteral("ab"), QStringLiteral("cd")}));
    QVERIFY(reader.failed());
    QCOMPARE(reader.errorString(), QStringLiteral("Input/output error"));
}

void TestContactImport::fieldsOfALine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("three fields") << QStringLiteral("0111234567,김 철수,친구")
                                  << QStringList{QStringLiteral("0111234567"), QStringLiteral("김 철수"),
                                                 QStringLiteral("친구"), QStringLiteral("없음")};
    QTest::newRow("trailing comma") << QStringLiteral("0111234567,김,친구,")
                                    << QStringList{QStringLiteral("0111234567"), QStringLiteral("김"),
                                                   QStringLiteral("친구"), QStringLiteral("없음")};
    QTest::newRow("blanks around the e-mail") << QStringLiteral("0111234567,김,친구,  a@b.kr  ")
                                              << QStringList{QStringLiteral("0111234567"), QStringLiteral("김"),
                                                             QStringLiteral("친구"), QStringLiteral("a@b.kr")};
    QTest::newRow("empty pieces dropped") << QStringLiteral(",0111234567,,김,친구,,,a@b.kr,c")
                                          << QStringList{QStringLiteral("0111234567"), QStringLiteral("김"),
                                                         QStringLiteral("친구"), QStringLiteral("a@b.kr,c")};
}

void TestContactImport::fieldsOfALine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QString why;
    const std::optional<ContactLine> contact = ContactFile::parse(line, &why);
    QVERIFY2(contact, qPrintable(why));
    QCOMPARE((QStringList{contact->phone, contact->name, contact->group, contact->email}), fields);
}

void TestContactImport::existingLineAsksToOverwrite()
{
    All_DataBase db;
    AddressBookCard card(db);
    card.getContents(writeFile(QStringLiteral("first.csv"), "0111234567,Kim,A\n0162223333,Lee,A\n"));
    m_boxes.clear();
    m_server.reset();
    m_boxes.answers = {true, false};
    card.getContents(writeFile(QStringLiteral("second.csv"), "0111234567,Kim2,A,k@x.kr\n0162223333,Lee2,A\n"));
    QCOMPARE(m_boxes.questions,
             (QStringList{QStringLiteral("알림|이미 등록된[ Kim2,0111234567,A,k@x.kr]가 있습니다. 덮어쓰시겠습니까?"),
                          QStringLiteral("알림|이미 등록된[ Lee2,0162223333,A,없음]가 있습니다. 덮어쓰시겠습니까?")}));
    QCOMPARE(m_boxes.texts(), QStringList{summary(1)});
    QCOMPARE(customers(), (QStringList{QStringLiteral("011|1234567|Kim2|k@x.kr|") + kTime,
                                       QStringLiteral("016|2223333|Lee|없음|") + kTime}));
    QCOMPARE(memberships(), (QStringList{QStringLiteral("A|011|1234567|Kim2"), QStringLiteral("A|016|2223333|Lee")}));
    QVERIFY(m_server.requestTexts().contains(
        QStringLiteral("cmd=upt_cust_grp_lst&user_id=kim&tel_grp=011&tel_no=1234567&grp_name=A&cust_name=Kim2&"
                       "regi_date=") +
        kTime));
}

void TestContactImport::knownCustomerJoinsNewGroupWithoutCounting()
{
    All_DataBase db;
    AddressBookCard card(db);
    card.getContents(writeFile(QStringLiteral("first.csv"), "0111234567,Kim,A\n"));
    m_boxes.clear();
    card.getContents(writeFile(QStringLiteral("second.csv"), "0111234567,Kim,B\n"));
    QCOMPARE(m_boxes.questions, QStringList{});
    QCOMPARE(m_boxes.texts(), QStringList{summary(0)});
    QCOMPARE(m_env.rows(QStringLiteral("SELECT grp_name FROM cust_grp_lst ORDER BY grp_name")),
             (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

void TestContactImport::existingGroupIsNotInsertedAgain()
{
    // B is in the store before the import, A is made by its first line.
    QVERIFY(m_env.exec(QStringLiteral("INSERT INTO grp_mst (grp_name, user_id, grp_desc, regi_date) "
                                      "VALUES ('B', 'kim', 'old', '2026-01-01 00:00:00')")));
    All_DataBase db;
    AddressBookCard card(db);
    QByteArray errors;
    QByteArray trace;
    {
        CapturedOutput err(2);
        CapturedOutput out(1);
        card.getContents(writeFile(QStringLiteral("contacts.csv"),
                                   "0111234567,Kim,A\n0162223333,Lee,A\n0173334444,Park,B\n0184445555,Choi,B\n"
                                   "0195556666,Yoon,A\n"));
        trace = out.text();
        errors = err.text();
    }
    QCOMPARE(errors, QByteArray());
    QCOMPARE(trace.count(QStringLiteral("그룹 등록: 이미 있는 그룹입니다").toUtf8()), 4);
    QCOMPARE(trace.count(QStringLiteral("그룹 등록 ok = 1").toUtf8()), 1);
    QCOMPARE(m_boxes.texts(), QStringList{summary(5)});
    QCOMPARE(m_env.rows(QStringLiteral("SELECT grp_name, grp_desc FROM grp_mst ORDER BY grp_name")),
             (QStringList{QStringLiteral("A|A"), QStringLiteral("B|old")}));
    // The server still hears of the group on every line: it keeps the master copy.
    QCOMPARE(m_server.requestTexts().filter(QStringLiteral("cmd=in_grp_mst&")).size(), 5);
}

void TestContactImport::importThroughButtonShowsNewContacts()
{
    All_DataBase db;
    AddressBookCard card(db);
    QSignalSpy historyReloads(&card, &AddressBookCard::historyListsChanged);
    QSignalSpy memberReloads(&card, &AddressBookCard::memberListChanged);
    const QString path =
        writeFile(QStringLiteral("my.contacts.csv"),
                  QStringLiteral("0111234567,김,친구\n0162223333,이,친구\n0173334444,박,가족\n").toUtf8());
    card.setFileChooser([&](QWidget *) { return path; });
    card.findChild<QPushButton *>(QStringLiteral("grp_JButton1"))->click();
    QCOMPARE(m_boxes.texts(), (QStringList{QStringLiteral("전화번호,이름,그룹명,이메일주소 순서로 입력하셨나요?\n"
                                                          "전화번호,이름,그룹명은 필수입력사항입니다"),
                                           summary(3)}));
    QCOMPARE(treePaths(*card.treeModel()),
             (QStringList{QStringLiteral("가족/박"), QStringLiteral("친구/김"), QStringLiteral("친구/이")}));
    QCOMPARE(tableRows(*card.tableModel()),
             (QStringList{QStringLiteral("김|011-1234567"), QStringLiteral("박|017-3334444"),
                          QStringLiteral("이|016-2223333")}));
    // The lists are read once at the end, not per line.
    QCOMPARE(historyReloads.count(), 1);
    QCOMPARE(memberReloads.count(), 1);
}

void TestContactImport::onlyCsvFilesAreImported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("imported");
    QTest::newRow("csv") << QStringLiteral("a.csv") << true;
    QTest::newRow("two dots") << QStringLiteral("a.backup.csv") << true;
    QTest::newRow("txt") << QStringLiteral("a.txt") << false;
    QTest::newRow("capital CSV") << QStringLiteral("a.CSV") << false;
    QTest::newRow("no dot") << QStringLiteral("contacts") << false;
}

void TestContactImport::onlyCsvFilesAreImported()
{
    QFETCH(QString, name);
    QFETCH(bool, imported);
    All_DataBase db;
    AddressBookCard card(db);
    const QString path = writeFile(name, "0111234567,Kim,A\n");
    card.setFileChooser([&](QWidget *) { return path; });
    card.findChild<QPushButton *>(QStringLiteral("grp_JButton1"))->click();
    QCOMPARE(m_boxes.texts().size(), 2);
    QCOMPARE(m_boxes.texts().last(), imported ? summary(1)
                                              : QStringLiteral("엑셀에서 파일형식을 *.csv로 저장하시면 됩니다\n"
                                                               "텍스트파일은 각항목을 ,로 구분합니다"));
    QCOMPARE(customers().size(), imported ? 1 : 0);
}

void TestContactImport::unreachableServerStopsImport()
{
    All_DataBase db;
    AddressBookCard card(db);
    m_server.setDefaultAction(FakeAccountServer::Action::closeWithoutReply());
    card.getContents(writeFile(QStringLiteral("contacts.csv"), "0111234567,Kim,A\n0162223333,Lee,A\n"));
    QCOMPARE(m_boxes.texts(), QStringList{QStringLiteral("서버 시스템을 점검중입니다.잠시 후 접속하세요")});
    QCOMPARE(m_server.requestTexts().size(), 1);
    QCOMPARE(customers(), QStringList{});
    QCOMPARE(m_env.rows(QStringLiteral("SELECT COUNT(*) FROM grp_mst")), QStringList{QStringLiteral("0")});
}

// A file that cannot be opened, or opened but not read, ends the import with a box
// that says so and names the file: nothing was read, so nothing can be said to be
// entered, and nothing is sent.
void TestContactImport::unreadableFileIsToldInABox_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/contacts.csv");
    // Opens, but every read fails.
    QTest::newRow("read fails") << QStringLiteral("/proc/self/mem");
}

void TestContactImport::unreadableFileIsToldInABox()
{
    QFETCH(QString, path);
    All_DataBase db;
    AddressBookCard card(db);
    QByteArray errors;
    {
        CapturedOutput err(2);
        card.getContents(path);
        errors = err.text();
    }
    QCOMPARE(m_boxes.texts(), QStringList{unreadable(path)});
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("알림"));
    QCOMPARE(m_server.connectionCount(), 0);
    QVERIFY2(errors.contains(QStringLiteral("주소록 파일을").toUtf8()), errors.constData());
}

// What is not a regular file is refused before it is opened, with the box of a file
// that cannot be read: a named pipe would hold the window until someone wrote to it,
// and the count of its lines would use them up. A link to a regular file is read.
void TestContactImport::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("imported");
    QTest::newRow("named pipe without a writer") << QStringLiteral("pipe") << false;
    QTest::newRow("named pipe with a writer") << QStringLiteral("pipe with writer") << false;
    QTest::newRow("link to a device") << QStringLiteral("device") << false;
    QTest::newRow("socket") << QStringLiteral("socket") << false;
    QTest::newRow("folder") << QStringLiteral("folder") << false;
    QTest::newRow("link to a regular file") << QStringLiteral("link") << true;
}

void TestContactImport::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QFETCH(bool, imported);
    constexpr int kLines = 10;
    // A refusal takes no time; the watchdog waits well beyond it, well within the
    // test's time-out.
    constexpr int kAtOnceMs = 2000;
    constexpr int kWatchdogMs = 5000;
    QByteArray lines;
    for (int i = 0; i < kLines; ++i) {
        lines += QStringLiteral("011123456%1,고객%1,친구\n").arg(i).toUtf8();
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("picked.csv"));
    const QByteArray encodedPath = QFile::encodeName(path);
    QLocalServer socketServer;
    int writer = -1;
    if (kind.startsWith(QLatin1String("pipe"))) {
        QCOMPARE(::mkfifo(encodedPath.constData(), 0600), 0);
        if (kind == QLatin1String("pipe with writer")) {
            // Read and write at once: opening it so never waits for the other end.
            writer = ::open(encodedPath.constData(), O_RDWR);
            QVERIFY(writer >= 0);
            QCOMPARE(::write(writer, lines.constData(), size_t(lines.size())), ssize_t(lines.size()));
        }
    } else if (kind == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
    } else if (kind == QLatin1String("socket")) {
        QVERIFY(socketServer.listen(path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QVERIFY(QFile::link(writeFile(QStringLiteral("contacts.csv"), lines), path));
    }

    All_DataBase db;
    AddressBookCard card(db);
    card.setFileChooser([&](QWidget *) { return path; });
    QElapsedTimer clock;
    clock.start();
    // Should the import open the pipe and wait on it, the watchdog lets it go on,
    // so that the test fails instead of hanging.
    QSemaphore finished;
    std::thread watchdog([&] {
        if (finished.tryAcquire(1, kWatchdogMs)) {
            return;
        }
        if (writer >= 0) {
            ::close(writer);
            writer = -1;
        }
        const int fd = ::open(encodedPath.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
        }
    });
    QByteArray errors;
    {
        CapturedOutput err(2);
        card.findChild<QPushButton *>(QStringLiteral("grp_JButton1"))->click();
        errors = err.text();
    }
    const qint64 elapsedMs = clock.elapsed();
    finished.release();
    watchdog.join();
    if (writer >= 0) {
        ::close(writer);
    }

    QVERIFY2(elapsedMs < kAtOnceMs, qPrintable(QString::number(elapsedMs)));
    QCOMPARE(m_boxes.texts(), (QStringList{kImportHint, imported ? summary(kLines) : unreadable(path)}));
    QCOMPARE(customers().size(), imported ? kLines : 0);
    if (!imported) {
        QCOMPARE(m_server.connectionCount(), 0);
        QVERIFY2(errors.contains(QStringLiteral("주소록 파일을 열 수 없습니다").toUtf8()), errors.constData());
    }
}

// A read that fails after some lines were imported: those lines are in the store
// and on the card, and the summary says that the rest of the file was not read,
// whichever pass over the file meets the failure first. A read that fails before the
// first line is a file that cannot be read. "device" fails at the byte in every
// pass, "device after count" only once the file was read whole, "file" is a real
// file read by the program in a child process whose reads of it fail at the byte.
void TestContactImport::readFailingPartWayShowsWhatWasImported_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QByteArray>("failBefore");
    QTest::addColumn<bool>("cutShort");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("table");
    const QStringList tree{QStringLiteral("가족/이"), QStringLiteral("친구/김")};
    const QStringList table{QStringLiteral("김|011-1234567"), QStringLiteral("이|016-2223333")};
    QTest::newRow("in the fourth line") << QStringLiteral("device") << QByteArray("3334444,박") << true << tree
                                        << table;
    QTest::newRow("in the fourth line, once counted")
        << QStringLiteral("device after count") << QByteArray("3334444,박") << true << tree << table;
    QTest::newRow("before the first line")
        << QStringLiteral("device") << QByteArray("0111234567") << false << QStringList{} << QStringList{};
    QTest::newRow("within the first line")
        << QStringLiteral("device") << QByteArray("234567,김") << false << QStringList{} << QStringList{};
    QTest::newRow("in the fourth line of a real file")
        << QStringLiteral("file") << QByteArray("3334444,박") << true << tree << table;
    QTest::newRow("before the first line of a real file")
        << QStringLiteral("file") << QByteArray("0111234567") << false << QStringList{} << QStringList{};
}

void TestContactImport::readFailingPartWayShowsWhatWasImported()
{
    QFETCH(QString, failing);
    QFETCH(QByteArray, failBefore);
    QFETCH(bool, cutShort);
    QFETCH(QStringList, tree);
    QFETCH(QStringList, table);
    const QByteArray bytes = QStringLiteral("0111234567,김,친구\n"
                                            "01098765432,최,친구\n"
                                            "0162223333,이,가족\n"
                                            "0173334444,박,가족\n"
                                            "0184445555,윤,가족\n")
                                 .toUtf8();
    const qint64 failAt = bytes.indexOf(failBefore.constData());
    QVERIFY(failAt >= 0);
    const QString path = writeFile(QStringLiteral("contacts.csv"), bytes);
    QStringList boxes;
    QByteArray errors;
    if (failing == QLatin1String("file")) {
        boxes = importInChild(path, failAt, kUser, kTime, errors);
    } else {
        All_DataBase db;
        AddressBookCard card(db);
        QSignalSpy historyReloads(&card, &AddressBookCard::historyListsChanged);
        QSignalSpy memberReloads(&card, &AddressBookCard::memberListChanged);
        card.setFileChooser([&](QWidget *) { return path; });
        card.setContactFileOpener([&](const QString &) {
            return std::make_unique<FailingFrom>(bytes, failAt, failing == QLatin1String("device after count"));
        });
        {
            CapturedOutput err(2);
            card.findChild<QPushButton *>(QStringLiteral("grp_JButton1"))->click();
            errors = err.text();
        }
        boxes = m_boxes.texts();
        QCOMPARE(treePaths(*card.treeModel()), tree);
        QCOMPARE(tableRows(*card.tableModel()), table);
        QCOMPARE(historyReloads.count(), cutShort ? 1 : 0);
        QCOMPARE(memberReloads.count(), cutShort ? 1 : 0);
    }
    QCOMPARE(boxes, (QStringList{kImportHint, cutShort ? summary(2, 1) + kRestUnread : unreadable(path)}));
    QCOMPARE(customers().size(), table.size());
    QVERIFY(m_server.requestTexts().filter(QStringLiteral("tel_no=3334444")).isEmpty());
    if (!cutShort) {
        QCOMPARE(m_server.connectionCount(), 0);
    }
    QVERIFY2(errors.contains(QStringLiteral("주소록 파일을 읽을 수 없습니다: Input/output error").toUtf8()),
             errors.constData());
}

void TestContactImport::shortNumberGroupUpdateStillWritesGroup()
{
    All_DataBase db;
    ContactWriters writers(db);
    QCOMPARE(writers.update_cust_grp_lst(QStringLiteral("01"), QStringLiteral("Kim"), QStringLiteral("없음"),
                                         QStringLiteral("A")),
             QStringLiteral("f"));
    QCOMPARE(m_server.requestTexts(),
             QStringList{QStringLiteral("cmd=in_grp_mst&grp_name=A&user_id=kim&grp_desc=A&regi_date=") + kTime});
    QCOMPARE(m_env.rows(QStringLiteral("SELECT grp_name, grp_desc FROM grp_mst")), QStringList{QStringLiteral("A|A")});
    QCOMPARE(memberships(), QStringList{});
}

// An import that takes a while keeps the card painting through every pass over the
// file, and a progress dialog shows how far it has come, from the count of the lines
// on: against a server that answers every request after 100 ms, over a file of many
// lines that are all skipped (numbers the gateway refuses, too few fields, bytes that
// decode in no code page), and over a large file without a line break. The dialog
// is gone before the summary, a click on the import button meanwhile starts nothing,
// and every line is imported or skipped.
void TestContactImport::slowImportShowsProgressAndPaints_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("replyAfterMs");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("imported");
    // The passes over a file keep the processor busy between frames, so a loaded machine
    // stretches their gaps more than a wait's; a window that stops painting shows
    // gaps of seconds.
    QTest::addColumn<int>("longestGapMs");
    QTest::newRow("slow server") << QStringLiteral("contacts") << 100 << 5 << 5 << 200;
    QTest::newRow("skipped lines") << QStringLiteral("skipped") << 0 << kSkippedLines << 0 << 600;
    QTest::newRow("no line breaks") << QStringLiteral("zeros") << 0 << 1 << 0 << 600;
}

void TestContactImport::slowImportShowsProgressAndPaints()
{
    QFETCH(QString, file);
    QFETCH(int, replyAfterMs);
    QFETCH(int, lines);
    QFETCH(int, imported);
    QFETCH(int, longestGapMs);
    m_server.setDefaultAction(FakeAccountServer::Action::replyAfter(QString(), replyAfterMs));
    const QString path = m_env.path() + QStringLiteral("/contacts.csv");
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (file == QLatin1String("contacts")) {
            for (int i = 0; i < lines; ++i) {
                out.write(QStringLiteral("011123456%1,고객%1,친구\n").arg(i).toUtf8());
            }
        } else if (file == QLatin1String("skipped")) {
            const QByteArray kinds[] = {QStringLiteral("01012345678,고객,친구\n").toUtf8(),
                                        QStringLiteral("0111234567,고객\n").toUtf8(),
                                        QByteArray("0111234567,Ren\xE9") + Codec::toCp949(QStringLiteral(",친구\n"))};
            QByteArray bytes;
            for (int i = 0; i < lines; ++i) {
                bytes += kinds[i % 3];
            }
            QCOMPARE(out.write(bytes), bytes.size());
        } else {
            // All zeros, as a disk image or a damaged file may be; sparse, so it
            // costs no disk.
            QVERIFY(out.resize(kZerosBytes));
        }
    }
    All_DataBase db;
    AddressBookCard card(db);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    card.setFileChooser([&](QWidget *) { return path; });
    auto *import = card.findChild<QPushButton *>(QStringLiteral("grp_JButton1"));
    QStringList labelsShown;
    QSet<QString> statesShown;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        const auto *progress = card.findChild<QProgressDialog *>(QStringLiteral("grp_import_progress"));
        if (progress && progress->isVisible()) {
            labelsShown << progress->labelText();
            statesShown << progress->labelText() + QLatin1Char('|') + QString::number(progress->value());
            QTest::mouseClick(import, Qt::LeftButton);
        }
    });
    watch.start(50);

    PaintGaps gaps(&card);
    {
        CapturedOutput trace(1);
        gaps.start();
        card.getContents(path);
        gaps.stop();
    }
    watch.stop();

    QVERIFY2(gaps.longestGapMs() < longestGapMs, qPrintable(QString::number(gaps.longestGapMs())));
    QVERIFY(!labelsShown.isEmpty());
    QVERIFY2(labelsShown.last().endsWith(QStringLiteral("/ %1)").arg(lines)), qPrintable(labelsShown.last()));
    // What the dialog shows moves while it is up.
    QVERIFY2(statesShown.size() >= 2, qPrintable(QStringList(statesShown.values()).join(QLatin1Char(','))));
    QVERIFY(card.findChild<QProgressDialog *>() == nullptr);
    QCOMPARE(m_boxes.texts(), QStringList{summary(imported, lines - imported)});
    QCOMPARE(memberships().size(), imported);
    QCOMPARE(m_server.requestTexts().filter(QStringLiteral("cmd=in_cust_mst2&")).size(), imported);
}

QTEST_MAIN(TestContactImport)
#include "tst_contact_import.moc"
