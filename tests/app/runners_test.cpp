// The main windows with their job runners and guide reading, against emulated recorders
// and guide sites in this process: the list read at show, the reservation lists, the
// delete button, accepted settings, the operation log and the programme count.

#include "recorder/runners.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <limits>
#include <memory>

#include "app/guide_window.h"
#include "app/simple_window.h"
#include "app_fixture.h"
#include "app_seams.h"
#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "records/configuration.h"
#include "records/programme.h"
#include "runtime/shared_objects.h"
#include "sim/guide_sim.h"
#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "views/recorder_tab.h"
#include "widget_support.h"

namespace {

constexpr int kReadTimeoutMs = 20000;  // the runners' first tick comes after a second

}  // namespace

class RunnersTest : public QObject {
    Q_OBJECT
private slots:
    void cellsOfAReservation_data() {
        // Row 0 falls back to the stored channel text; each other row checks the label for one
        // non-zero channel number.
        QTest::addColumn<int>("channelNumber");
        QTest::addColumn<QString>("channel");
        QTest::newRow("list text") << 0 << u("ＴＢＳ");
        QTest::newRow("terrestrial") << 6 << u("CH 6");
        QTest::newRow("BS") << 101 << u("BS1");
        QTest::newRow("line input") << 202 << u("Line2");
    }
    void cellsOfAReservation() {
        QFETCH(int, channelNumber);
        QFETCH(QString, channel);
        Reservation r;
        // execution true shows "Ｖ" in cell 0; false shows two spaces.
        r.execution = true;
        // Cell 1 shows the encoder one-based: encoder 1 gives "R2".
        r.encoder = 1;
        r.title = J("映画");
        r.channelText = J("ＴＢＳ");
        r.channelNumber = channelNumber;
        r.setDateFromList("2026/12/12");
        r.setTimesFromList("21:05-22:50");
        auto cells = reservationCells(r);
        QCOMPARE(fromSjis(cells[0]), u("Ｖ"));
        QCOMPARE(fromSjis(cells[1]), u("R2"));
        // The date cell is padded to a fixed width; the weekly form below is compared trimmed.
        QCOMPARE(fromSjis(cells[2]), u("   12/12(土)"));
        QCOMPARE(fromSjis(cells[3]), u("21:05-22:50"));
        QCOMPARE(fromSjis(cells[4]), channel);
        QCOMPARE(fromSjis(cells[5]), u("映画"));

        r.execution = false;
        r.setDateFromList(J("毎月～金"));
        cells = reservationCells(r);
        QCOMPARE(fromSjis(cells[0]), u("  "));
        QCOMPARE(fromSjis(cells[2]).trimmed(), u("月～金曜日"));

        // Read from a file: only the value the form posts.
        r.channelText.clear();
        r.channelNumber = 0;
        r.channelValue = "12";
        QCOMPARE(fromSjis(reservationCells(r)[4]), u("12"));

        // An encoder number from a damaged file is shown as it is, without overflowing.
        r.encoder = std::numeric_limits<int>::max();
        // INT_MAX + 1 = 2147483648, so the one-based number must be formed in a type wider than
        // int.
        QCOMPARE(fromSjis(reservationCells(r)[1]), u("R2147483648"));
    }

    // Nothing is read or started until show(). After that, one runner exists, guide reading is
    // active and BtnEnter waits for the first list.
    void simpleWindowReadsTheListWhenShown() {
        auto sim = startRecorder({seed("朝ドラ", 8, "1"), seed("映画", 21, "6")});
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {recorderEntry("RD1", sim->port())});
        QtSeams seams;
        ProgressWindow proc;
        SimpleWindow form(seams.make(data.folder()), {});
        form.setProgressForm(&proc);
        RecorderRunners& runners = *shared().recorderRunners;
        QCOMPARE(runners.count(), 0);  // nothing before the window is shown
        QCOMPARE(shared().readingDriver->active(), false);

        form.show();
        QCOMPARE(runners.count(), 1);
        QVERIFY(runners.timerEnabled());
        // The runners report through the progress window that was set on the form.
        QCOMPARE(runners.progressView(), static_cast<IProgressView*>(&proc));
        QVERIFY(shared().readingDriver->active());
        QVERIFY(!child<QPushButton>(form, "BtnEnter").isEnabled());

        ReservationListPanel& list = form.recorderTabBar().list();
        QTRY_COMPARE_WITH_TIMEOUT(list.rowCount(), 2, kReadTimeoutMs);
        QVERIFY(requested(*sim, "/program.htm"));
        QVERIFY(child<QPushButton>(form, "BtnEnter").isEnabled());
        QCOMPARE(form.recorderTabBar().tabBar().tabText(1), QStringLiteral("RD1"));
        // Row 1 is the seed at hour 21 on channel "6", shown as "CH 6" like the terrestrial data
        // row.
        QCOMPARE(list.rowTexts(1), (QStringList{u("Ｖ"), u("R1"), u("12/12(土)"), u("21:15-22:00"),
                                                u("CH 6"), u("映画")}));
        QVERIFY(seams.messages.shown.empty());
    }

    void deleteButtonAsksThenDeletes() {
        auto sim = startRecorder({seed("朝ドラ", 8, "1"), seed("映画", 21, "6")});
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {recorderEntry("RD1", sim->port())});
        QtSeams seams;
        ProgressWindow proc;
        SimpleWindow form(seams.make(data.folder()), {});
        form.setProgressForm(&proc);
        form.show();
        ReservationListPanel& list = form.recorderTabBar().list();
        QTRY_COMPARE_WITH_TIMEOUT(list.rowCount(), 2, kReadTimeoutMs);
        QPushButton& del = child<QPushButton>(form, "BBtnRecDel");
        QPushButton& change = child<QPushButton>(form, "BBtnRecChange");
        QVERIFY(!del.isEnabled());
        QVERIFY(!change.isEnabled());
        list.listView().setItemIndex(0);
        QVERIFY(del.isEnabled());
        QVERIFY(change.isEnabled());

        RecorderRunner& runner = shared().recorderRunners->items(0);
        // Sets the answer for the next confirmation box; No leaves the runner idle.
        seams.messages.confirm = MsgResult::No;
        del.click();
        QCOMPARE(seams.messages.shown.size(), size_t(1));
        QCOMPARE(seams.messages.shown[0].kind, MsgKind::Confirmation);
        const QString question = fromSjis(seams.messages.shown[0].text);
        QVERIFY2(question.startsWith(u("この予約を解除しますか？")), qPrintable(question));
        QVERIFY2(question.contains(u("朝ドラ")), qPrintable(question));
        QVERIFY2(question.contains(u("12/12(土) 08:15-09:00")), qPrintable(question));
        QCOMPARE(runner.jobKind, kJobIdle);

        seams.messages.confirm = MsgResult::Yes;
        del.click();
        // The delete job is set during the click itself, before any network traffic.
        QCOMPARE(runner.jobKind, kJobDelete);
        // The job's message disables the window until the job has ended.
        QTRY_VERIFY_WITH_TIMEOUT(proc.isVisible(), kReadTimeoutMs);
        QVERIFY(!form.isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(sim->reservations().size(), size_t(1), kReadTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(list.rowCount(), 1, kReadTimeoutMs);
        QTRY_VERIFY(!proc.isVisible());
        QVERIFY(form.isEnabled());
        QCOMPARE(list.rowTexts(0).last(), u("映画"));
        QVERIFY(!del.isEnabled());  // the deleted row's successor is not selected in its place
        QCOMPARE(sim->reservations()[0].field("title_name"), J("映画"));
        // 2 = the two confirmations; no warning or error followed.
        QCOMPARE(seams.messages.shown.size(), size_t(2));  // no warning
    }

    // The selection follows the reservation, not the row. Removing row 0 moves the selected "映画"
    // from row 1 to row 0; removing it too leaves one row but no selection.
    void selectionFollowsItsReservation() {
        AppFixture data;
        data.copyShippedData();
        // Port 9 is never contacted because the window is not shown.
        writeConfig(data, {recorderEntry("RD1", 9)});
        QtSeams seams;
        SimpleWindow form(seams.make(data.folder()), {});  // not shown: nothing is read
        RecorderRunners& runners = *shared().recorderRunners;
        // Builds the runners without show(), so their lists can be filled by hand.
        runners.rebuild();
        ReservationList& read = runners.items(0).items;
        for (const char* title : {"朝ドラ", "映画", "深夜"}) read.add().title = J(title);
        ReservationListPanel& list = form.recorderTabBar().list();
        list.fill(-1);
        list.listView().setItemIndex(1);
        ReservationRef ref;

        read.remove(0);
        list.fill(-1);
        QVERIFY(list.selected(ref));
        QCOMPARE(ref.reservationIndex, 0);
        QCOMPARE(list.rowTexts(0).last(), u("映画"));

        read.remove(0);
        list.fill(-1);
        QCOMPARE(list.rowCount(), 1);
        QVERIFY(!list.selected(ref));
    }

    void defaultWindowListsEveryRecorderAndFollowsSettings() {
        auto first = startRecorder({seed("朝ドラ", 8, "1")});
        auto second = startRecorder({seed("映画", 21, "6"), seed("深夜", 23, "4")});
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {recorderEntry("RD1", first->port())});
        QtSeams seams;
        GuideWindow form(seams.make(data.folder()), {});
        form.show();
        RecorderTab& tab = form.recorderTab();
        QCOMPARE(tab.parentWidget()->objectName(), QStringLiteral("TabSheetRd"));
        QCOMPARE(tab.pageCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(tab.page(0).rowCount(), 1, kReadTimeoutMs);

        // A programme in the guide shows whether guide reading restarts.
        shared().guide->addItem(std::make_unique<Programme>());
        Configuration& config = *shared().config;
        Recorder& added = config.recorders.add();
        added.name = "RD2";
        added.host = "http://127.0.0.1";
        added.port = second->port();
        // Accepting recorder and general settings rebuilds the runners and adds a tab and page for
        // RD2. The guide keeps its programme, so reading does not restart.
        form.settingsAccepted(kConfigRecorders | kConfigGeneral);
        QCOMPARE(shared().recorderRunners->count(), 2);
        QCOMPARE(tab.pageCount(), 2);
        QCOMPARE(tab.tabs().tabText(1), QStringLiteral("RD2"));
        QTRY_COMPARE_WITH_TIMEOUT(tab.page(1).rowCount(), 2, kReadTimeoutMs);
        // The first recorder's page is filled again after the rebuild.
        QTRY_COMPARE_WITH_TIMEOUT(tab.page(0).rowCount(), 1, kReadTimeoutMs);
        QCOMPARE(shared().guide->count(), 1);

        // A channel change empties the guide, and the count label follows to 0.
        form.settingsAccepted(kConfigChannels);
        QCOMPARE(shared().guide->count(), 0);
        QTRY_COMPARE(form.labelTvCount().text(), u("番組数: 0"));
    }

    void simpleWindowLogsGuideMessagesAndCountsProgrammes() {
        GuideSim guide;
        guide.start();
        AppFixture data;
        data.copyShippedData();
        // No recorders, one channel, and a site section that points every guide address at the
        // emulator.
        writeConfig(data, {},
                    {"Name=ＮＨＫ総合・東京,ChannelTv=1,Visible=1,PageNo=0,Mode=0,AdrNo=0013,"
                     "ChannelEx=1,UseTvGuide=1"},
                    {"[TvSite]", "TvGuide=" + guide.sites().tvGuide,
                     "CsAnalog=" + guide.sites().csAnalog, "CsDigital=" + guide.sites().csDigital});
        QtSeams seams;
        SimpleWindow form(seams.make(data.folder()), {});
        // The sites are read from the configuration while the window is constructed, before
        // show().
        QCOMPARE(shared().readingDriver->sites().tvGuide, guide.sites().tvGuide);
        QLabel& count = form.labelTvCount();
        QCOMPARE(count.text(), u("番組数: 0"));
        form.show();
        QPlainTextEdit& log = child<QPlainTextEdit>(form, "MemoDebugLog");
        QTRY_VERIFY_WITH_TIMEOUT(!log.toPlainText().isEmpty(), kReadTimeoutMs);
        const QString first = log.toPlainText().split(QLatin1Char('\n')).front();
        // Each log line starts with an hh:mm:ss time followed by '|'.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\|.+"))
                     .match(first)
                     .hasMatch(),
                 qPrintable(first));
        QTRY_VERIFY_WITH_TIMEOUT(shared().guide->count() > 0, kReadTimeoutMs);
        // The label follows the guide's count within 5 s once programmes arrive.
        QTRY_COMPARE_WITH_TIMEOUT(count.text(),
                                  u("番組数: ") + QString::number(shared().guide->count()), 5000);
    }

    // Destroying the window while a job's message is shown stops the runners, clears the shared
    // runner object and takes the message away.
    void destroyedWindowLeavesNoRunnerBehind() {
        auto sim = startRecorder({seed("朝ドラ", 8, "1")});
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {recorderEntry("RD1", sim->port())});
        QtSeams seams;
        ProgressWindow proc;
        {
            GuideWindow form(seams.make(data.folder()), {});
            form.setProgressForm(&proc);
            form.show();
            QTRY_COMPARE_WITH_TIMEOUT(form.recorderTab().page(0).rowCount(), 1, kReadTimeoutMs);
            // A job whose message is still shown when the window goes.
            QVERIFY(shared().recorderRunners->readDetail(0, 0));
            QVERIFY(proc.isVisible());
        }
        QVERIFY(!shared().recorderRunners);
        QVERIFY(!proc.isVisible());  // stopping took the runner's message away
        // The configuration file still exists after the window is gone.
        QVERIFY(data.exists("config.ini"));
        QTest::qWait(200);  // a late answer of the recorder reaches nothing
    }
};

QTEST_MAIN(RunnersTest)
#include "runners_test.moc"
