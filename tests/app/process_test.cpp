// Runs the real program offscreen on a data folder, closes it with a signal the way a
// session manager would, and reads what it left behind.

#include <signal.h>
#include <sys/stat.h>

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <filesystem>

#include "app_fixture.h"
#include "app_seams.h"

namespace fs = std::filesystem;

namespace {

const QString kProgram = QStringLiteral(TAVIMORA_BIN_DIR "/tavimora");
const QString kSim = QStringLiteral(TAVIMORA_BIN_DIR "/tavimora-sim");

ino_t inodeOf(const fs::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

QProcessEnvironment offscreen() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Starts the program on `folder` and waits until its main window has been created:
// creation rewrites "default.htm" through a new file, so the page's inode changes.
bool startAndWait(QProcess& process, const fs::path& folder, const QStringList& extra) {
    ino_t before = inodeOf(folder / "default.htm");
    process.setProcessEnvironment(offscreen());
    process.start(
        kProgram,
        QStringList{QStringLiteral("--data-dir"), QString::fromStdString(folder.string())} + extra);
    if (!process.waitForStarted(10000)) return false;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (process.state() != QProcess::Running) return false;
        if (inodeOf(folder / "default.htm") != before) return true;
        process.waitForFinished(50);
    }
    return false;
}

// Whether the process has a handler for `sig` (it installs them first thing in main).
bool catches(qint64 pid, int sig) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

bool terminate(QProcess& process, int sig) {
    ::kill(static_cast<pid_t>(process.processId()), sig);
    return process.waitForFinished(30000);
}

// tavimora-sim demo-config on `folder` with emulators at these ports.
bool demoConfig(const fs::path& folder, int recorderPort, int guidePort) {
    QProcess process;
    process.start(
        kSim, {QStringLiteral("demo-config"), QStringLiteral("--data-dir"),
               QString::fromStdString(folder.string()), QStringLiteral("--recorder"),
               QStringLiteral("http://127.0.0.1:%1").arg(recorderPort), QStringLiteral("--guide"),
               QStringLiteral("http://127.0.0.1:%1").arg(guidePort)});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool hasLineStarting(const KeyedRecord* section, const char* start) {
    if (!section) return false;
    for (const auto& line : section->lines)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

}  // namespace

class ProcessTest : public QObject {
    Q_OBJECT
private slots:
    void signalClosesAndWritesConfig_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QByteArray>("windowKey");
        QTest::addColumn<bool>("firstRun");
        QTest::newRow("default, first run, SIGTERM")
            << QStringList{} << int(SIGTERM) << QByteArray("TvProForm=") << true;
        QTest::newRow("default, config given, SIGINT")
            << QStringList{} << int(SIGINT) << QByteArray("TvProForm=") << false;
        QTest::newRow("-e, config given, SIGTERM")
            << QStringList{QStringLiteral("-e")} << int(SIGTERM) << QByteArray("TvNormalForm=")
            << false;
    }
    void signalClosesAndWritesConfig() {
        QFETCH(QStringList, args);
        QFETCH(int, signal);
        QFETCH(QByteArray, windowKey);
        QFETCH(bool, firstRun);
        AppFixture data;
        data.copyShippedData();
        if (!firstRun)
            data.writeSjis(
                "config.ini",
                {"[Root]", "ModePro=0", "VisibleCM=1", "RecSetting=0", "TvReadDay=5", "[RDRate]",
                 "Version=1", "[Channel]", "Version=3", "[RDConfig]", "Version=1", "[Genru]",
                 "Version=0", "GenruTvStr=映画,GenruRdNo=0", "[Mine]", "kept=はい"});

        QProcess process;
        QVERIFY2(startAndWait(process, data.folder(), args),
                 process.readAllStandardError().constData());
        QVERIFY(terminate(process, signal));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        SectionedText store;
        data.loadConfig(store);
        for (const char* section : {"Root", "RDRate", "Channel", "RDConfig", "Genru", "Desktop"})
            QVERIFY2(store.section(section), section);
        QVERIFY(hasLineStarting(store.section("Desktop"), windowKey.constData()));
        QCOMPARE(store.section("Root")->readInteger("TvReadDay", 0), firstRun ? 3 : 5);
        if (!firstRun) QCOMPARE(store.section("Mine")->readString("kept", ""), J("はい"));
    }

    void defaultWindowReadsTheRecordersList() {
        auto sim = startRecorder({seed("朝ドラ", 8, "1")});
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {recorderEntry("RD1", sim->port())});
        QProcess process;
        QVERIFY2(startAndWait(process, data.folder(), {}),
                 process.readAllStandardError().constData());
        QTRY_VERIFY_WITH_TIMEOUT(requested(*sim, "/program.htm"), 90000);
        QVERIFY(terminate(process, SIGTERM));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        SectionedText store;
        data.loadConfig(store);
        QVERIFY(hasLineStarting(store.section("Desktop"), "TvProForm="));
        const KeyedRecord* recorders = store.section("RDConfig");
        QVERIFY(recorders && recorders->lines.size() == 2);
        QVERIFY(recorders->lines[1].find("Port=" + std::to_string(sim->port())) !=
                std::string::npos);
        QVERIFY(store.section("TvRead"));  // the guide driver kept its positions
    }

    void demoConfigPointsAtTheEmulators() {
        AppFixture data;
        QVERIFY(demoConfig(data.folder(), 4001, 4002));
        SectionedText store;
        data.loadConfig(store);
        const KeyedRecord* recorders = store.section("RDConfig");
        QVERIFY(recorders && recorders->lines.size() == 2);
        KeyedRecord entry;
        entry.splitFields(recorders->lines[1]);
        QCOMPARE(entry.readString("Host", ""), SjisString("http://127.0.0.1"));
        QCOMPARE(entry.readInteger("Port", 0), 4001);
        QCOMPARE(store.section("TvSite")->readString("TvGuide", ""),
                 SjisString("http://127.0.0.1:4002/tv"));
        int visible = 0;
        for (const SjisString& line : store.section("Channel")->lines)
            visible += line.find(",Visible=1,") != SjisString::npos;
        QCOMPARE(visible, 8);  // Tokyo's first page, two CS analogue, one CS digital

        // The next start: the user's settings stay, the addresses follow the new ports.
        store.section("Root")->writeInteger("TvReadDay", 7);
        store.setSection("Mine", std::vector<SjisString>{"kept=1"});
        store.saveToFile((data.folder() / "config.ini").string());
        QVERIFY(demoConfig(data.folder(), 5001, 5002));
        SectionedText again;
        data.loadConfig(again);
        entry.splitFields(again.section("RDConfig")->lines[1]);
        QCOMPARE(entry.readInteger("Port", 0), 5001);
        QCOMPARE(again.section("TvSite")->readString("CsDigital", ""),
                 SjisString("http://127.0.0.1:5002/sp110"));
        QCOMPARE(again.section("Root")->readInteger("TvReadDay", 0), 7);
        QCOMPARE(again.section("Mine")->readString("kept", ""), SjisString("1"));
        QCOMPARE(again.section("Channel")->lines, store.section("Channel")->lines);
    }

    void backupToolClosesOnSignal() {
        AppFixture data;
        data.copyShipped("define.ini");
        QProcess process;
        process.setProcessEnvironment(offscreen());
        process.start(kProgram, {QStringLiteral("-b"), QStringLiteral("--data-dir"),
                                 QString::fromStdString(data.folder().string())});
        QVERIFY(process.waitForStarted(10000));
        // The tool writes nothing at start; once the handler is there, a signal waits
        // for the event loop and then closes the window the normal way.
        QTRY_VERIFY_WITH_TIMEOUT(catches(process.processId(), SIGTERM), 90000);
        QVERIFY(terminate(process, SIGTERM));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(data.exists("config.ini"));
    }

    void missingDefineIniEndsWithAMessage() {
        // A copy of the program in a folder of its own, so that the define.ini shipped
        // next to the build's executables is not found either.
        AppFixture bin;
        AppFixture data;
        data.copyShipped("default.htm");
        fs::copy_file(kProgram.toStdString(), bin.folder() / "tavimora");
        for (const QStringList& mode : {QStringList{}, QStringList{QStringLiteral("-e")},
                                        QStringList{QStringLiteral("-b")}}) {
            QProcess process;
            process.setProcessEnvironment(offscreen());
            process.start(QString::fromStdString((bin.folder() / "tavimora").string()),
                          mode + QStringList{QStringLiteral("--data-dir"),
                                             QString::fromStdString(data.folder().string())});
            QVERIFY(process.waitForFinished(30000));
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QVERIFY(process.exitCode() != 0);
            QString error = QString::fromUtf8(process.readAllStandardError());
            QVERIFY2(error.contains(QStringLiteral("define.ini")), qPrintable(error));
            QVERIFY2(
                error.contains(QString::fromUtf8("起動に必要なファイルを読み込めませんでした")),
                qPrintable(error));
            QVERIFY(!data.exists("config.ini"));
        }
    }

    // A message box at shut-down (here: "config.ini" cannot be replaced) runs the event
    // loop while the window is being destroyed. A signal arriving then finds no window
    // to close, and must not bring the program down. Message boxes wait for a person
    // only on a real display, so this runs on a virtual one.
    void signalWhileAShutdownMessageIsOpenIsHarmless() {
        const QString xvfbProgram = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfbProgram.isEmpty()) QSKIP("needs Xvfb");
        QProcess xvfb;
        xvfb.start(xvfbProgram,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
        QVERIFY(xvfb.waitForStarted(10000));
        QByteArray number;
        for (QDeadlineTimer deadline(10000); !number.endsWith('\n') && !deadline.hasExpired();)
            if (xvfb.waitForReadyRead(100)) number += xvfb.readAllStandardOutput();
        QVERIFY2(number.endsWith('\n'), "Xvfb gave no display");

        AppFixture data;
        data.copyShippedData();
        fs::create_directory(data.folder() / "config.ini");
        const fs::path shot = data.folder() / "shot.png";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"),
                   QStringLiteral(":") + QString::fromLatin1(number.trimmed()));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(kProgram,
                      {QStringLiteral("-e"), QStringLiteral("--data-dir"),
                       QString::fromStdString(data.folder().string()),
                       QStringLiteral("--screenshot"), QString::fromStdString(shot.string())});
        QVERIFY(process.waitForStarted(10000));
        // The window closes itself once its picture is taken; the box about "config.ini"
        // then waits for a person.
        QDeadlineTimer deadline(30000);
        while (!fs::exists(shot) && !deadline.hasExpired()) process.waitForFinished(50);
        QVERIFY2(fs::exists(shot), process.readAllStandardError().constData());
        QVERIFY(!process.waitForFinished(1000));
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        QVERIFY2(!process.waitForFinished(2000), process.readAllStandardError().constData());
        // A second signal ends it at once.
        QVERIFY(terminate(process, SIGTERM));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        xvfb.terminate();
        QVERIFY(xvfb.waitForFinished(10000));
    }

    // A data folder that does not exist yet is made, so that the settings of the run are
    // kept (the backup tool: it reaches no guide site from the shipped define.ini).
    void dataFolderIsMadeWhenMissing() {
        AppFixture data;
        const fs::path folder = data.folder() / "new" / "data";
        QProcess process;
        process.setProcessEnvironment(offscreen());
        process.start(kProgram, {QStringLiteral("-b"), QStringLiteral("--data-dir"),
                                 QString::fromStdString(folder.string())});
        QVERIFY(process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(catches(process.processId(), SIGTERM), 90000);
        QVERIFY(terminate(process, SIGTERM));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(fs::is_regular_file(folder / "config.ini"),
                 process.readAllStandardError().constData());
    }

    // A path that cannot be a folder ends the program before any window.
    void dataFolderThatIsAFileIsAnError() {
        AppFixture data;
        data.writeSjis("plain.txt", {"x"});
        QProcess process;
        process.setProcessEnvironment(offscreen());
        process.start(kProgram, {QStringLiteral("--data-dir"),
                                 QString::fromStdString((data.folder() / "plain.txt").string())});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("plain.txt"));
        QVERIFY(fs::is_regular_file(data.folder() / "plain.txt"));
    }

    void badCommandLineIsAUsageError() {
        QProcess process;
        process.setProcessEnvironment(offscreen());
        process.start(kProgram, {QStringLiteral("--data-dir")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("usage"));
    }

    void helpPrintsTheUsageAndEnds_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")};
        QTest::newRow("-b -h") << QStringList{QStringLiteral("-b"), QStringLiteral("-h")};
    }

    void helpPrintsTheUsageAndEnds() {
        QFETCH(QStringList, args);
        QProcess process;
        process.setProcessEnvironment(offscreen());
        process.start(kProgram, args);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardOutput().startsWith("usage: tavimora [-e | -b]"));
    }
};

QTEST_GUILESS_MAIN(ProcessTest)
#include "process_test.moc"
