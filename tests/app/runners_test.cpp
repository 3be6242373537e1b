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
#include "views/reservation_summary.h"
#include "widget_support.h"

namespace {

constexpr int kReadTimeoutMs = 20000;  // the runners' first tick comes after a second

QStringList rowTexts(const ReservationSummaryView& list, int recorderIndex, int row) {
    QStringList cells;
    const QTreeWidgetItem* item = list.topLevelItem(recorderIndex)->child(row);
    for (int c = 0; c < list.columnCount(); ++c) cells << item->text(c);
    return cells;
}

}  // namespace

class RunnersTest : public QObject {
    Q_OBJECT
private slots:
    void cellsOfAReservation_data() {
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
        r.execution = true;
        r.encoder = 1;
        r.title = J("映画");
        r.channelText = J("ＴＢＳ");
        r.channelNumber = channelNumber;
        r.setDateFromList("2026/12/12");
        r.setTimesFromList("21:05-22:50");
        auto cells = reservationCells(r);
        QCOMPARE(fromSjis(cells[0]), u("Ｖ"));
        QCOMPARE(fromSjis(cells[1]), u("R2"));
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
        QCOMPARE(fromSjis(reservationCells(r)[1]), u("R2147483648"));
    }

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
        QCOMPARE(runners.progressView(), static_cast<IProgressView*>(&proc));
        QVERIFY(shared().readingDriver->active());
        QVERIFY(!child<QPushButton>(form, "BtnEnter").isEnabled());

        ReservationSummaryView& list = form.reservationSummary();
        QTRY_COMPARE_WITH_TIMEOUT(list.reservationCount(0), 2, kReadTimeoutMs);
        QVERIFY(requested(*sim, "/program.htm"));
        QVERIFY(child<QPushButton>(form, "BtnEnter").isEnabled());
        QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("RD1"));
        QCOMPARE(rowTexts(list, 0, 1), (QStringList{u("Ｖ"), u("R1"), u("12/12(土)"),
                                                    u("21:15-22:00"), u("CH 6"), u("映画")}));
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
        ReservationSummaryView& list = form.reservationSummary();
        QTRY_COMPARE_WITH_TIMEOUT(list.reservationCount(0), 2, kReadTimeoutMs);
        QPushButton& del = child<QPushButton>(form, "BBtnRecDel");
        QVERIFY(!del.isEnabled());
        list.setCurrentItem(list.topLevelItem(0));  // a recorder's row is no reservation
        QVERIFY(!del.isEnabled());
        list.setCurrentItem(list.topLevelItem(0)->child(0));
        QVERIFY(del.isEnabled());

        RecorderRunner& runner = shared().recorderRunners->items(0);
        seams.messages.confirm = MsgResult::No;
        del.click();
        QCOMPARE(seams.messages.shown.size(), size_t(1));
        QCOMPARE(seams.messages.shown[0].kind, MsgKind::Confirmation);
        QVERIFY(fromSjis(seams.messages.shown[0].text).contains(u("朝ドラ")));
        QCOMPARE(runner.jobKind, kJobIdle);

        seams.messages.confirm = MsgResult::Yes;
        del.click();
        QCOMPARE(runner.jobKind, kJobDelete);
        // The job's message disables the window until the job has ended.
        QTRY_VERIFY_WITH_TIMEOUT(proc.isVisible(), kReadTimeoutMs);
        QVERIFY(!form.isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(sim->reservations().size(), size_t(1), kReadTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(list.reservationCount(0), 1, kReadTimeoutMs);
        QTRY_VERIFY(!proc.isVisible());
        QVERIFY(form.isEnabled());
        QCOMPARE(rowTexts(list, 0, 0).last(), u("映画"));
        QVERIFY(!del.isEnabled());  // the deleted row's successor is not selected in its place
        QCOMPARE(sim->reservations()[0].field("title_name"), J("映画"));
        QCOMPARE(seams.messages.shown.size(), size_t(2));  // no warning
    }

    void selectionFollowsItsReservation() {
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {recorderEntry("RD1", 9)});
        QtSeams seams;
        SimpleWindow form(seams.make(data.folder()), {});  // not shown: nothing is read
        RecorderRunners& runners = *shared().recorderRunners;
        runners.rebuild();
        ReservationList& live = runners.items(0).client().items;
        for (const char* title : {"朝ドラ", "映画", "深夜"}) live.add().title = J(title);
        ReservationSummaryView& list = form.reservationSummary();
        list.fill(runners);
        list.setCurrentItem(list.topLevelItem(0)->child(1));
        int recorderIndex = -1, item = -1;

        live.remove(0);
        list.fillRecorder(runners, 0);
        QVERIFY(list.selected(recorderIndex, item));
        QCOMPARE(item, 0);
        QCOMPARE(rowTexts(list, 0, 0).last(), u("映画"));

        live.remove(0);
        list.fillRecorder(runners, 0);
        QCOMPARE(list.reservationCount(0), 1);
        QVERIFY(!list.selected(recorderIndex, item));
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
        ReservationSummaryView& list = form.reservationSummary();
        QCOMPARE(list.parentWidget()->objectName(), QStringLiteral("TabSheetRd"));
        QTRY_COMPARE_WITH_TIMEOUT(list.reservationCount(0), 1, kReadTimeoutMs);
        QCOMPARE(list.topLevelItemCount(), 1);

        // A programme in the guide shows whether guide reading restarts.
        shared().guide->addItem(std::make_unique<Programme>());
        Configuration& config = *shared().config;
        Recorder& added = config.recorders.add();
        added.name = "RD2";
        added.host = "http://127.0.0.1";
        added.port = second->port();
        form.settingsAccepted(kConfigRecorders | kConfigGeneral);
        QCOMPARE(shared().recorderRunners->count(), 2);
        QCOMPARE(list.topLevelItemCount(), 2);
        QCOMPARE(list.topLevelItem(1)->text(0), QStringLiteral("RD2"));
        QTRY_COMPARE_WITH_TIMEOUT(list.reservationCount(1), 2, kReadTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(list.reservationCount(0), 1, kReadTimeoutMs);
        QCOMPARE(shared().guide->count(), 1);

        form.settingsAccepted(kConfigChannels);
        QCOMPARE(shared().guide->count(), 0);
        QTRY_COMPARE(form.labelTvCount().text(), u("番組数: 0"));
    }

    void simpleWindowLogsGuideMessagesAndCountsProgrammes() {
        GuideSim guide;
        guide.start();
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {},
                    {"Name=ＮＨＫ総合・東京,ChannelTv=1,Visible=1,PageNo=0,Mode=0,AdrNo=0013,"
                     "ChannelEx=1,UseTvGuide=1"},
                    {"[TvSite]", "TvGuide=" + guide.sites().tvGuide,
                     "CsAnalog=" + guide.sites().csAnalog, "CsDigital=" + guide.sites().csDigital});
        QtSeams seams;
        SimpleWindow form(seams.make(data.folder()), {});
        QCOMPARE(shared().readingDriver->sites().tvGuide, guide.sites().tvGuide);
        QLabel& count = form.labelTvCount();
        QCOMPARE(count.text(), u("番組数: 0"));
        form.show();
        QPlainTextEdit& log = child<QPlainTextEdit>(form, "MemoDebugLog");
        QTRY_VERIFY_WITH_TIMEOUT(!log.toPlainText().isEmpty(), kReadTimeoutMs);
        const QString first = log.toPlainText().split(QLatin1Char('\n')).front();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\|.+"))
                     .match(first)
                     .hasMatch(),
                 qPrintable(first));
        QTRY_VERIFY_WITH_TIMEOUT(shared().guide->count() > 0, kReadTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(count.text(),
                                  u("番組数: ") + QString::number(shared().guide->count()), 5000);
    }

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
            QTRY_COMPARE_WITH_TIMEOUT(form.reservationSummary().reservationCount(0), 1,
                                      kReadTimeoutMs);
            // A job whose message is still shown when the window goes.
            QVERIFY(shared().recorderRunners->readDetail(0, 0));
            QVERIFY(proc.isVisible());
        }
        QVERIFY(!shared().recorderRunners);
        QVERIFY(!proc.isVisible());  // stopping took the runner's message away
        QVERIFY(data.exists("config.ini"));
        QTest::qWait(200);  // a late answer of the recorder reaches nothing
    }
};

QTEST_MAIN(RunnersTest)
#include "runners_test.moc"
