#include "app/run_mode.h"

#include <QtTest>

using Args = std::vector<std::string>;
Q_DECLARE_METATYPE(Args)
Q_DECLARE_METATYPE(TRunMode)

class RunModeTest : public QObject {
    Q_OBJECT
private slots:
    void choosesWindow_data() {
        QTest::addColumn<Args>("args");
        QTest::addColumn<TRunMode>("mode");
        QTest::newRow("none") << Args{} << TRunMode::Default;
        QTest::newRow("-e") << Args{"-e"} << TRunMode::Simple;
        QTest::newRow("-b") << Args{"-b"} << TRunMode::Backup;
        QTest::newRow("-b with -e") << Args{"-e", "-b"} << TRunMode::Backup;
        QTest::newRow("-b before -e") << Args{"-b", "-e"} << TRunMode::Backup;
        QTest::newRow("upper case -E") << Args{"-E"} << TRunMode::Default;
        QTest::newRow("slash /e") << Args{"/e"} << TRunMode::Default;
        QTest::newRow("upper case -B") << Args{"-B", "-e"} << TRunMode::Simple;
        QTest::newRow("not whole argument") << Args{"-eb", "-e1", "x-b"} << TRunMode::Default;
        QTest::newRow("folder named -b") << Args{"--data-dir", "-b", "-e"} << TRunMode::Simple;
        QTest::newRow("after options") << Args{"--data-dir", "/tmp", "-e"} << TRunMode::Simple;
    }
    void choosesWindow() {
        QFETCH(Args, args);
        QFETCH(TRunMode, mode);
        QCOMPARE(parseCommandLine(args).mode, mode);
    }

    void readsValuedOptions() {
        TCommandLine cmd = parseCommandLine({"-e", "--data-dir", "/data", "--screenshot", "a.png"});
        QCOMPARE(cmd.dataDir, std::string("/data"));
        QCOMPARE(cmd.screenshot, std::string("a.png"));
        QVERIFY(parseCommandLine({}).dataDir.empty());
    }

    void refusesOptionWithoutValue() {
        QVERIFY_THROWS_EXCEPTION(CommandLineError, parseCommandLine({"--data-dir"}));
        QVERIFY_THROWS_EXCEPTION(CommandLineError, parseCommandLine({"--data-dir", ""}));
        QVERIFY_THROWS_EXCEPTION(CommandLineError, parseCommandLine({"-e", "--screenshot"}));
    }
};

QTEST_GUILESS_MAIN(RunModeTest)
#include "run_mode_test.moc"
