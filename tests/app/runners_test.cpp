// The main windows with their job runners and guide reading, against emulated recorders
// and guide sites in this process: the list read at show, the reservation lists, the
// delete button, accepted settings, the operation log and the programme count.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "app/simple_window.h"
#include "app/guide_window.h"
#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "views/reservation_summary.h"
#include "app_fixture.h"
#include "app_seams.h"
#include "guide/guide_cache.h"
#include "records/programme.h"
#include "guide/reading_driver.h"
#include "recorder/runners.h"
#include "sim/guide_sim.h"
#include "records/configuration.h"
#include "runtime/shared_objects.h"
#include "widget_support.h"

namespace {

constexpr int kReadTimeoutMs = 20000;  // the runners' first tick comes after a second

QStringList RowTexts(const TRdRecListView& list, int rd, int row) {
    QStringList cells;
    const QTreeWidgetItem* item = list.topLevelItem(rd)->child(row);
    for (int c = 0; c < list.columnCount(); ++c) cells << item->text(c);
    return cells;
}

}  // namespace

class RunnersTest : public QObject {
    Q_OBJECT
private slots:
    void CellsOfAReservation_data() {
        QTest::addColumn<int>("channelNo");
        QTest::addColumn<QString>("channel");
        QTest::newRow("list text") << 0 << U("ＴＢＳ");
        QTest::newRow("terrestrial") << 6 << U("CH 6");
        QTest::newRow("BS") << 101 << U("BS1");
        QTest::newRow("line input") << 202 << U("Line2");
    }
    void CellsOfAReservation() {
        QFETCH(int, channelNo);
        QFETCH(QString, channel);
        TRdSchedulelItem r;
        r.Execution = true;
        r.EncodeNo = 1;
        r.Title = J("映画");
        r.ChannelText = J("ＴＢＳ");
        r.ChannelNo = channelNo;
        r.SetDateFromList("2026/12/12");
        r.SetTimesFromList("21:05-22:50");
        auto cells = ReservationCells(r);
        QCOMPARE(FromSjis(cells[0]), U("Ｖ"));
        QCOMPARE(FromSjis(cells[1]), U("R2"));
        QCOMPARE(FromSjis(cells[2]), U("   12/12(土)"));
        QCOMPARE(FromSjis(cells[3]), U("21:05-22:50"));
        QCOMPARE(FromSjis(cells[4]), channel);
        QCOMPARE(FromSjis(cells[5]), U("映画"));

        r.Execution = false;
        r.SetDateFromList(J("毎月～金"));
        cells = ReservationCells(r);
        QCOMPARE(FromSjis(cells[0]), U("  "));
        QCOMPARE(FromSjis(cells[2]).trimmed(), U("月～金曜日"));

        // Read from a file: only the value the form posts.
        r.ChannelText.clear();
        r.ChannelNo = 0;
        r.ChannelStr = "12";
        QCOMPARE(FromSjis(ReservationCells(r)[4]), U("12"));
    }

    void SimpleWindowReadsTheListWhenShown() {
        auto sim = StartRecorder({Seed("朝ドラ", 8, "1"), Seed("映画", 21, "6")});
        TAppFixture data;
        data.CopyShippedData();
        WriteConfig(data, {RecorderEntry("RD1", sim->Port())});
        QtSeams seams;
        TProcForm proc;
        TMainForm form(seams.Make(data.Folder()), {});
        form.SetProgressForm(&proc);
        TRdSchedules& runners = *Shared().RdSchedules;
        QCOMPARE(runners.Count(), 0);  // nothing before the window is shown
        QCOMPARE(Shared().TvSchedule->Active(), false);

        form.show();
        QCOMPARE(runners.Count(), 1);
        QVERIFY(runners.TimerEnabled());
        QCOMPARE(runners.ProgressView(), static_cast<IProgressView*>(&proc));
        QVERIFY(Shared().TvSchedule->Active());
        QVERIFY(!Child<QPushButton>(form, "BtnEnter").isEnabled());

        TRdRecListView& list = form.RdRecList();
        QTRY_COMPARE_WITH_TIMEOUT(list.ReservationCount(0), 2, kReadTimeoutMs);
        QVERIFY(Requested(*sim, "/program.htm"));
        QVERIFY(Child<QPushButton>(form, "BtnEnter").isEnabled());
        QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("RD1"));
        QCOMPARE(RowTexts(list, 0, 1), (QStringList{U("Ｖ"), U("R1"), U("12/12(土)"),
                                                    U("21:15-22:00"), U("CH 6"), U("映画")}));
        QVERIFY(seams.messages.shown.empty());
    }

    void DeleteButtonAsksThenDeletes() {
        auto sim = StartRecorder({Seed("朝ドラ", 8, "1"), Seed("映画", 21, "6")});
        TAppFixture data;
        data.CopyShippedData();
        WriteConfig(data, {RecorderEntry("RD1", sim->Port())});
        QtSeams seams;
        TProcForm proc;
        TMainForm form(seams.Make(data.Folder()), {});
        form.SetProgressForm(&proc);
        form.show();
        TRdRecListView& list = form.RdRecList();
        QTRY_COMPARE_WITH_TIMEOUT(list.ReservationCount(0), 2, kReadTimeoutMs);
        QPushButton& del = Child<QPushButton>(form, "BBtnRecDel");
        QVERIFY(!del.isEnabled());
        list.setCurrentItem(list.topLevelItem(0));  // a recorder's row is no reservation
        QVERIFY(!del.isEnabled());
        list.setCurrentItem(list.topLevelItem(0)->child(0));
        QVERIFY(del.isEnabled());

        TRdSchedule& runner = Shared().RdSchedules->Items(0);
        seams.messages.confirm = MsgResult::No;
        del.click();
        QCOMPARE(seams.messages.shown.size(), size_t(1));
        QCOMPARE(seams.messages.shown[0].kind, MsgKind::Confirmation);
        QVERIFY(FromSjis(seams.messages.shown[0].text).contains(U("朝ドラ")));
        QCOMPARE(runner.JobKind, kRdJobIdle);

        seams.messages.confirm = MsgResult::Yes;
        del.click();
        QCOMPARE(runner.JobKind, kRdJobDelete);
        // The job's message disables the window until the job has ended.
        QTRY_VERIFY_WITH_TIMEOUT(proc.isVisible(), kReadTimeoutMs);
        QVERIFY(!form.isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(sim->Reservations().size(), size_t(1), kReadTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(list.ReservationCount(0), 1, kReadTimeoutMs);
        QTRY_VERIFY(!proc.isVisible());
        QVERIFY(form.isEnabled());
        QCOMPARE(RowTexts(list, 0, 0).last(), U("映画"));
        QVERIFY(!del.isEnabled());  // the deleted row's successor is not selected in its place
        QCOMPARE(sim->Reservations()[0].Field("title_name"), J("映画"));
        QCOMPARE(seams.messages.shown.size(), size_t(2));  // no warning
    }

    void SelectionFollowsItsReservation() {
        TAppFixture data;
        data.CopyShippedData();
        WriteConfig(data, {RecorderEntry("RD1", 9)});
        QtSeams seams;
        TMainForm form(seams.Make(data.Folder()), {});  // not shown: nothing is read
        TRdSchedules& runners = *Shared().RdSchedules;
        runners.Rebuild();
        TRdScheduleItems& live = runners.Items(0).Client().Items;
        for (const char* title : {"朝ドラ", "映画", "深夜"}) live.Add().Title = J(title);
        TRdRecListView& list = form.RdRecList();
        list.Fill(runners);
        list.setCurrentItem(list.topLevelItem(0)->child(1));
        int rd = -1, item = -1;

        live.Remove(0);
        list.FillRecorder(runners, 0);
        QVERIFY(list.Selected(rd, item));
        QCOMPARE(item, 0);
        QCOMPARE(RowTexts(list, 0, 0).last(), U("映画"));

        live.Remove(0);
        list.FillRecorder(runners, 0);
        QCOMPARE(list.ReservationCount(0), 1);
        QVERIFY(!list.Selected(rd, item));
    }

    void DefaultWindowListsEveryRecorderAndFollowsSettings() {
        auto first = StartRecorder({Seed("朝ドラ", 8, "1")});
        auto second = StartRecorder({Seed("映画", 21, "6"), Seed("深夜", 23, "4")});
        TAppFixture data;
        data.CopyShippedData();
        WriteConfig(data, {RecorderEntry("RD1", first->Port())});
        QtSeams seams;
        TMainProForm form(seams.Make(data.Folder()), {});
        form.show();
        TRdRecListView& list = form.RdRecList();
        QCOMPARE(list.parentWidget()->objectName(), QStringLiteral("TabSheetRd"));
        QTRY_COMPARE_WITH_TIMEOUT(list.ReservationCount(0), 1, kReadTimeoutMs);
        QCOMPARE(list.topLevelItemCount(), 1);

        // A programme in the guide shows whether guide reading restarts.
        Shared().DataTvItems->AddItem(std::make_unique<TDataTvItem>());
        TConfigData& config = *Shared().ConfigData;
        TDataRdItem& added = config.RdItems.Add();
        added.Name = "RD2";
        added.Host = "http://127.0.0.1";
        added.Port = second->Port();
        form.SettingsAccepted(kConfigRecorders | kConfigGeneral);
        QCOMPARE(Shared().RdSchedules->Count(), 2);
        QCOMPARE(list.topLevelItemCount(), 2);
        QCOMPARE(list.topLevelItem(1)->text(0), QStringLiteral("RD2"));
        QTRY_COMPARE_WITH_TIMEOUT(list.ReservationCount(1), 2, kReadTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(list.ReservationCount(0), 1, kReadTimeoutMs);
        QCOMPARE(Shared().DataTvItems->Count(), 1);

        form.SettingsAccepted(kConfigChannels);
        QCOMPARE(Shared().DataTvItems->Count(), 0);
        QTRY_COMPARE(form.LabelTvCount().text(), U("番組数: 0"));
    }

    void SimpleWindowLogsGuideMessagesAndCountsProgrammes() {
        GuideSim guide;
        guide.Start();
        TAppFixture data;
        data.CopyShippedData();
        WriteConfig(data, {},
                    {"Name=ＮＨＫ総合・東京,ChannelTv=1,Visible=1,PageNo=0,Mode=0,AdrNo=0013,"
                     "ChannelEx=1,UseTvGuide=1"},
                    {"[TvSite]", "TvGuide=" + guide.Sites().TvGuide,
                     "CsAnalog=" + guide.Sites().CsAnalog, "CsDigital=" + guide.Sites().CsDigital});
        QtSeams seams;
        TMainForm form(seams.Make(data.Folder()), {});
        QCOMPARE(Shared().TvSchedule->Sites().TvGuide, guide.Sites().TvGuide);
        QLabel& count = form.LabelTvCount();
        QCOMPARE(count.text(), U("番組数: 0"));
        form.show();
        QPlainTextEdit& log = Child<QPlainTextEdit>(form, "MemoDebugLog");
        QTRY_VERIFY_WITH_TIMEOUT(!log.toPlainText().isEmpty(), kReadTimeoutMs);
        const QString first = log.toPlainText().split(QLatin1Char('\n')).front();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\|.+"))
                     .match(first)
                     .hasMatch(),
                 qPrintable(first));
        QTRY_VERIFY_WITH_TIMEOUT(Shared().DataTvItems->Count() > 0, kReadTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            count.text(), U("番組数: ") + QString::number(Shared().DataTvItems->Count()), 5000);
    }

    void DestroyedWindowLeavesNoRunnerBehind() {
        auto sim = StartRecorder({Seed("朝ドラ", 8, "1")});
        TAppFixture data;
        data.CopyShippedData();
        WriteConfig(data, {RecorderEntry("RD1", sim->Port())});
        QtSeams seams;
        TProcForm proc;
        {
            TMainProForm form(seams.Make(data.Folder()), {});
            form.SetProgressForm(&proc);
            form.show();
            QTRY_COMPARE_WITH_TIMEOUT(form.RdRecList().ReservationCount(0), 1, kReadTimeoutMs);
            // A job whose message is still shown when the window goes.
            QVERIFY(Shared().RdSchedules->ReadDetail(0, 0));
            QVERIFY(proc.isVisible());
        }
        QVERIFY(!Shared().RdSchedules);
        QVERIFY(!proc.isVisible());  // stopping took the runner's message away
        QVERIFY(data.Exists("config.ini"));
        QTest::qWait(200);  // a late answer of the recorder reaches nothing
    }
};

QTEST_MAIN(RunnersTest)
#include "runners_test.moc"
