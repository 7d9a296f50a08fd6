// The programs as an operator meets them: `dividirconta show` and the demo host on an X
// display of their own (Xvfb), driven from the keyboard with xdotool, the database checked
// afterwards. Each test starts its own Xvfb on a free display number and kills whatever it
// started, whether it passes or not; pictures of the screens land in the build tree.

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <signal.h>
#include <sys/prctl.h>
#include <vector>

namespace dc::test {
namespace {

const QString program = QStringLiteral(DIVIDIRCONTA_PROGRAM);
const QString demoHost = QStringLiteral(DEMO_HOST_PROGRAM);
const QString pictures = QStringLiteral(PICTURE_FOLDER);

// The demo comanda 0000000012 of sale 0000000001 (db/demo.sql).
const QStringList comanda12 = {"0001", "0000000001", "0000000101"};

class UnderXvfb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it); "
                            "the windows were not driven";
        for (const char* tool : {"xdotool", "import"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is missing; scripts/install-deps.sh installs it";
        ASSERT_TRUE(folder.isValid());
        database = folder.filePath(QStringLiteral("demo.db"));

        // -displayfd: Xvfb picks a free display number and writes it once it accepts clients.
        xvfb =
            started(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1024x768x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                    false);
        QElapsedTimer waited;
        waited.start();
        QByteArray number;
        while (!number.contains('\n') && waited.elapsed() < 15000 &&
               xvfb->state() == QProcess::Running) {
            xvfb->waitForReadyRead(200);
            number += xvfb->readAllStandardOutput();
        }
        ASSERT_TRUE(number.contains('\n'))
            << "Xvfb did not start: " << xvfb->readAllStandardError().toStdString();
        display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

        const Run made = run(program, {QStringLiteral("demo-db"), database});
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
    }

    void TearDown() override
    {
        // Last started, first ended: the programs before their display.
        for (auto it = processes.rbegin(); it != processes.rend(); ++it) {
            if ((*it)->state() != QProcess::NotRunning) {
                (*it)->kill();
                (*it)->waitForFinished(5000);
            }
        }
        processes.clear();
    }

    struct Run
    {
        int code = -1;
        QString out;
        QString err;
    };

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DIVIDIRCONTA_CONEXAO"));
        env.remove(QStringLiteral("DIVIDIRCONTA_PACKAGE"));
        return env;
    }

    QProcess* started(const QString& name, const QStringList& arguments, bool onDisplay = true)
    {
        auto process = std::make_unique<QProcess>();
        // Should this test itself be killed (a timeout), its children go with it.
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        if (onDisplay)
            process->setProcessEnvironment(environment());
        process->start(name, arguments);
        EXPECT_TRUE(process->waitForStarted(10000)) << name.toStdString();
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    // A short program run to its end, at most 20 seconds.
    Run run(const QString& name, const QStringList& arguments)
    {
        QProcess* process = started(name, arguments);
        Run result;
        if (!process->waitForFinished(20000)) {
            ADD_FAILURE() << name.toStdString() << " " << arguments.join(' ').toStdString()
                          << " did not finish";
            process->kill();
            process->waitForFinished(5000);
            return result;
        }
        result.code = process->exitCode();
        result.out = QString::fromUtf8(process->readAllStandardOutput());
        result.err = QString::fromUtf8(process->readAllStandardError());
        return result;
    }

    // The visible window with exactly this title, focused; empty when it did not come.
    QString focusWindow(const QString& title)
    {
        const QString pattern = QLatin1Char('^') + title + QLatin1Char('$');
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000) {
            const Run found = run(QStringLiteral("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                   QStringLiteral("--name"), pattern});
            const QStringList windows = found.out.split('\n', Qt::SkipEmptyParts);
            if (!windows.isEmpty()) {
                // The newest window of that title is the one the operator faces.
                const QString window = windows.last();
                run(QStringLiteral("xdotool"),
                    {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
                settle();
                return window;
            }
            QThread::msleep(100);
        }
        return QString();
    }

    bool windowGone(const QString& title)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            const Run found =
                run(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
            if (found.out.trimmed().isEmpty())
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // Keys as xdotool names them ("space", "alt+p", "Return"), to the focused window.
    void keys(const QStringList& names)
    {
        for (const QString& name : names) {
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
            settle();
        }
    }
    void type(const QString& text)
    {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), text});
        settle();
    }

    // Time for what a key started (an accelerator clicks its button a moment later, the
    // position panel slides in); an unreacted key shows up as a wrong database.
    static void settle() { QThread::msleep(250); }

    QString picture(const QString& name)
    {
        QDir().mkpath(pictures);
        const QString path = QDir(pictures).filePath(name);
        const Run taken = run(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), path});
        EXPECT_EQ(taken.code, 0) << taken.err.toStdString();
        return path;
    }

    // Waits for a program started with `started` and answers its exit code.
    int finished(QProcess* process, QString* out = nullptr)
    {
        if (!process->waitForFinished(15000)) {
            ADD_FAILURE() << "the program did not end";
            return -1;
        }
        if (out)
            *out = QString::fromUtf8(process->readAllStandardOutput());
        return process->exitCode();
    }

    QStringList rows(const QString& sql) const
    {
        QStringList lines;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(database);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
            while (query.next()) {
                QStringList cells;
                for (int c = 0; c < query.record().count(); ++c)
                    cells << query.value(c).toString();
                lines << cells.join(QLatin1Char('|'));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return lines;
    }

    // The rows once they are there (the program commits when its key has been handled), or
    // as they stand after ten seconds.
    QStringList rowsOnceThere(const QString& sql, const QStringList& expected) const
    {
        QElapsedTimer waited;
        waited.start();
        QStringList found = rows(sql);
        while (found != expected && waited.elapsed() < 10000) {
            QThread::msleep(100);
            found = rows(sql);
        }
        return found;
    }

    QTemporaryDir folder;
    QString database;
    QString display;
    QProcess* xvfb = nullptr;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(UnderXvfb, ShowSplitsAmongPositionsFromTheKeyboard)
{
    QProcess* show = started(
        program, QStringList{QStringLiteral("show"), QStringLiteral("--db"), database} + comanda12 +
                     QStringList{QStringLiteral("--mode"), QStringLiteral("2")});
    ASSERT_FALSE(focusWindow(QStringLiteral("Dividir Conta")).isEmpty())
        << "the split-bill window did not open";

    // Items 000001 and 000003 marked; confirming before choosing positions is refused with a
    // notice, answered with Enter.
    keys({"space", "Down", "Down", "space", "alt+c"});
    ASSERT_FALSE(focusWindow(QStringLiteral("Aviso")).isEmpty()) << "no notice";
    picture(QStringLiteral("xvfb-show-notice.png"));
    keys({"Return"});
    ASSERT_TRUE(windowGone(QStringLiteral("Aviso")));

    // Positions 01 and 02 on the position panel, Enter confirms the panel, then the split.
    ASSERT_FALSE(focusWindow(QStringLiteral("Dividir Conta")).isEmpty());
    keys({"alt+p"});
    QThread::msleep(500); // the panel slides in
    keys({"space", "Down", "space", "Return", "alt+c"});
    EXPECT_EQ(rowsOnceThere("SELECT NRLUGARMESA, printf('%.3f', QTPRODCOMVEN) FROM ITCOMANDAVEN "
                            "WHERE NRCOMANDA = '0000000101' AND NRPRODORIG IN ('000001', "
                            "'000003') ORDER BY NRPRODORIG, NRLUGARMESA",
                            {"01|0.500", "02|0.500", "01|1.000", "02|1.000"}),
              (QStringList{"01|0.500", "02|0.500", "01|1.000", "02|1.000"}));
    QThread::msleep(300); // the screen shows the shares
    picture(QStringLiteral("xvfb-show-positions.png"));
    keys({"Escape"});

    QString answer;
    EXPECT_EQ(finished(show, &answer), 0);
    EXPECT_EQ(answer.trimmed(), "true");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITCOMANDAVEN WHERE NRCOMANDA = '0000000101' AND "
                   "NRPRODCOMVEN IN ('000001', '000003')"),
              QStringList{"0"});
}

TEST_F(UnderXvfb, ShowSplitsIntoAComandaTypedInThePicker)
{
    QProcess* show = started(
        program, QStringList{QStringLiteral("show"), QStringLiteral("--db"), database} + comanda12 +
                     QStringList{QStringLiteral("--mode"), QStringLiteral("1")});
    ASSERT_FALSE(focusWindow(QStringLiteral("Dividir Conta")).isEmpty())
        << "the split-bill window did not open";
    keys({"space", "alt+s"});

    // Comanda 21 typed in digits; Enter adds it, Enter on the empty entry hands the list back.
    ASSERT_FALSE(focusWindow(QStringLiteral("Selecionar Comanda")).isEmpty()) << "no picker";
    type(QStringLiteral("21"));
    picture(QStringLiteral("xvfb-show-picker.png"));
    keys({"Return", "Return"});
    ASSERT_TRUE(windowGone(QStringLiteral("Selecionar Comanda")));

    ASSERT_FALSE(focusWindow(QStringLiteral("Dividir Conta")).isEmpty());
    keys({"alt+c"});
    const QStringList shares{"0000000101|0.500|0000000012", "0000000201|0.500|0000000012"};
    EXPECT_EQ(rowsOnceThere("SELECT NRCOMANDA, printf('%.3f', QTPRODCOMVEN), DSCOMANDAORI FROM "
                            "ITCOMANDAVEN WHERE NRPRODCOMORI = '000001' AND NRCOMANDAORI = "
                            "'0000000101' ORDER BY NRCOMANDA",
                            shares),
              shares);
    QThread::msleep(300);
    picture(QStringLiteral("xvfb-show-comandas.png"));
    keys({"Escape"});

    QString answer;
    EXPECT_EQ(finished(show, &answer), 0);
    EXPECT_EQ(answer.trimmed(), "true");
}

TEST_F(UnderXvfb, ShowSplitsAmongPeopleTypedOnTheKeypad)
{
    QProcess* show = started(
        program, QStringList{QStringLiteral("show"), QStringLiteral("--db"), database} + comanda12 +
                     QStringList{QStringLiteral("--mode"), QStringLiteral("1")});
    ASSERT_FALSE(focusWindow(QStringLiteral("Dividir Conta")).isEmpty())
        << "the split-bill window did not open";
    // Tab walks to the buttons and back, the picker is left with Tab and Escape: no choice,
    // so the confirm asks for the people on the keypad, which shows what each would pay.
    keys({"space", "Tab", "shift+Tab", "alt+s"});
    ASSERT_FALSE(focusWindow(QStringLiteral("Selecionar Comanda")).isEmpty()) << "no picker";
    keys({"Tab", "Tab", "Escape"});
    ASSERT_TRUE(windowGone(QStringLiteral("Selecionar Comanda")));
    keys({"alt+c"});
    QThread::msleep(500); // the keypad opens over the screen
    type(QStringLiteral("3"));
    QThread::msleep(200);
    picture(QStringLiteral("xvfb-show-keypad.png"));
    keys({"Return"});
    const QStringList shares{"0.333", "0.333", "0.334"};
    EXPECT_EQ(rowsOnceThere("SELECT printf('%.3f', QTPRODCOMVEN) FROM ITCOMANDAVEN WHERE "
                            "NRCOMANDA = '0000000101' AND NRCOMANDAORI = '0000000101' AND "
                            "NRPRODCOMORI = '000001' ORDER BY NRPRODCOMVEN",
                            shares),
              shares);
    QThread::msleep(300);
    picture(QStringLiteral("xvfb-show-people.png"));
    keys({"Escape"});

    QString answer;
    EXPECT_EQ(finished(show, &answer), 0);
    EXPECT_EQ(answer.trimmed(), "true");
}

TEST_F(UnderXvfb, DemoHostShowsTheComandasAndSplitsThroughThePackage)
{
    QProcess* host = started(demoHost, {QStringLiteral("--db"), database});
    ASSERT_FALSE(focusWindow(QStringLiteral("Demonstração PDV")).isEmpty())
        << "the demo host did not open: " << host->readAllStandardError().toStdString();
    QThread::msleep(500);
    const QImage before(picture(QStringLiteral("xvfb-demo-host.png")));
    ASSERT_FALSE(before.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < before.height(); y += 2)
        for (int x = 0; x < before.width(); x += 2)
            colours.insert(before.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << "the picture is blank";
    EXPECT_TRUE(colours.contains(qRgb(204, 91, 44))) << "no accent colour on the screen";

    // The first comanda is chosen; its split among positions through the package's window.
    keys({"alt+p"});
    ASSERT_FALSE(focusWindow(QStringLiteral("Dividir Conta")).isEmpty())
        << "the demo host did not open the split-bill window";
    keys({"space", "alt+p"});
    QThread::msleep(500);
    keys({"space", "Down", "space", "Return", "alt+c"});
    const QStringList shares{"01|0.500", "02|0.500"};
    EXPECT_EQ(rowsOnceThere("SELECT NRLUGARMESA, printf('%.3f', QTPRODCOMVEN) FROM ITCOMANDAVEN "
                            "WHERE NRCOMANDA = '0000000101' AND NRPRODORIG = '000001' "
                            "ORDER BY NRLUGARMESA",
                            shares),
              shares);
    keys({"Escape"});
    ASSERT_TRUE(windowGone(QStringLiteral("Dividir Conta")));
    ASSERT_FALSE(focusWindow(QStringLiteral("Demonstração PDV")).isEmpty());
    QThread::msleep(500);
    picture(QStringLiteral("xvfb-demo-host-after.png"));
    EXPECT_EQ(host->state(), QProcess::Running);
}

} // namespace
} // namespace dc::test
