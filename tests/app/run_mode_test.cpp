/*
 * Checks how parseCommandLine turns an argument vector into a run mode plus the --data-dir and
 * --screenshot values. Only whole, lower-case "-e" and "-b" count, and "-b" beats "-e" in either
 * order. An option value is consumed and never read as a mode flag, and a missing or empty value
 * throws CommandLineError.
 */
#include "app/run_mode.h"

#include <QtTest>

using Args = std::vector<std::string>;
// Both types are registered so the data rows can carry them through QFETCH.
Q_DECLARE_METATYPE(Args)
Q_DECLARE_METATYPE(RunMode)

class RunModeTest : public QObject {
    Q_OBJECT
private slots:
    void choosesWindow_data() {
        QTest::addColumn<Args>("args");
        QTest::addColumn<RunMode>("mode");
        QTest::newRow("none") << Args{} << RunMode::Default;
        QTest::newRow("-e") << Args{"-e"} << RunMode::Simple;
        QTest::newRow("-b") << Args{"-b"} << RunMode::Backup;
        QTest::newRow("-b with -e") << Args{"-e", "-b"} << RunMode::Backup;
        QTest::newRow("-b before -e") << Args{"-b", "-e"} << RunMode::Backup;
        QTest::newRow("upper case -E") << Args{"-E"} << RunMode::Default;
        QTest::newRow("slash /e") << Args{"/e"} << RunMode::Default;
        // "-B" is ignored, so the remaining "-e" alone gives Simple.
        QTest::newRow("upper case -B") << Args{"-B", "-e"} << RunMode::Simple;
        QTest::newRow("not whole argument") << Args{"-eb", "-e1", "x-b"} << RunMode::Default;
        // "-b" here is the value of --data-dir and is consumed as such, so only "-e" counts.
        QTest::newRow("folder named -b") << Args{"--data-dir", "-b", "-e"} << RunMode::Simple;
        QTest::newRow("after options") << Args{"--data-dir", "/tmp", "-e"} << RunMode::Simple;
    }
    void choosesWindow() {
        QFETCH(Args, args);
        QFETCH(RunMode, mode);
        QCOMPARE(parseCommandLine(args).mode, mode);
    }

    void readsValuedOptions() {
        CommandLine cmd = parseCommandLine({"-e", "--data-dir", "/data", "--screenshot", "a.png"});
        QCOMPARE(cmd.dataDir, std::string("/data"));
        QCOMPARE(cmd.screenshot, std::string("a.png"));
        // With no --data-dir, dataDir stays empty.
        QVERIFY(parseCommandLine({}).dataDir.empty());
    }

    void refusesOptionWithoutValue() {
        QVERIFY_THROWS_EXCEPTION(CommandLineError, parseCommandLine({"--data-dir"}));
        // An empty value is refused just like a missing one.
        QVERIFY_THROWS_EXCEPTION(CommandLineError, parseCommandLine({"--data-dir", ""}));
        QVERIFY_THROWS_EXCEPTION(CommandLineError, parseCommandLine({"-e", "--screenshot"}));
    }
};

QTEST_GUILESS_MAIN(RunModeTest)
#include "run_mode_test.moc"
