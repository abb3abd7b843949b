#include "fakeaccountserver.h"
#include "login_form.h"
#include "recorders.h"
#include "testenvironment.h"

#include <QApplication>
#include <QtTest>

// Start-up without a local database. The ODBC driver manager keeps what it once
// read of the data-source file for a while, so these start-ups run before any
// connection was made in the process; a good start-up is in the sign-in test.
class TestStartWithoutDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refused_data();
    void refused();

private:
    TestEnvironment m_env;
    FakeAccountServer m_server;
    RecordingBoxes m_boxes;
    RecordingExit m_exit;
};

void TestStartWithoutDatabase::initTestCase()
{
    QVERIFY(m_server.port() != 0);
    m_env.setSetting(QStringLiteral("account/port"), m_server.port());
}

void TestStartWithoutDatabase::refused_data()
{
    QTest::addColumn<bool>("registered");
    // First: once the driver manager has found the data source, it would go on finding it.
    QTest::newRow("data source not registered") << false;
    QTest::newRow("database file cannot be opened") << true;
}

void TestStartWithoutDatabase::refused()
{
    QFETCH(bool, registered);
    if (registered) {
        m_env.breakDataSource();
    } else {
        m_env.removeDataSource();
    }
    m_boxes.clear();
    m_exit.statuses.clear();

    QCOMPARE(Login_Form::start(), nullptr);

    QCOMPARE(m_exit.statuses, QList<int>{1});
    QCOMPARE(m_boxes.boxes.size(), 1);
    const QString text = m_boxes.boxes.first().text;
    QVERIFY2(text.contains(QStringLiteral("\"corvdb\"")) && text.contains(m_env.odbcIni()), qPrintable(text));
    QCOMPARE(text.contains(QStringLiteral("등록되어 있지 않습니다")), !registered);
    QCOMPARE(m_boxes.boxes.first().caption, QStringLiteral("CORVELLA - WARNING"));
    // Nothing came before the box: no request, no window.
    QVERIFY(m_server.requestTexts().isEmpty());
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget *w) { return qobject_cast<Login_Form *>(w); }));
}

QTEST_MAIN(TestStartWithoutDatabase)
#include "tst_start_without_database.moc"
