// The default window's recorder tab and time chart against an emulated recorder in this
// process: a selected reservation shows in the chart, a job that fails three times warns
// and leaves the window usable, and a job whose reservation went from the recorder's list
// says so on the tab.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>
#include <memory>

#include "app/guide_window.h"
#include "app/simple_window.h"
#include "app_fixture.h"
#include "app_seams.h"
#include "recorder/runners.h"
#include "records/reservation.h"
#include "runtime/shared_objects.h"
#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "views/recorder_tab.h"
#include "views/time_chart.h"
#include "widget_support.h"

namespace {

constexpr int kReadTimeoutMs = 20000;

// The default window over one emulated recorder "RD1", shown, its list read.
struct WindowRig {
    explicit WindowRig(std::vector<RecorderSeed> seeds) : sim(startRecorder(seeds)) {
        data.copyShippedData();
        writeConfig(data, {recorderEntry("RD1", sim->port())});
        form = std::make_unique<GuideWindow>(seams.make(data.folder()), std::filesystem::path());
        form->setProgressForm(&proc);
        form->show();
    }
    ReservationListPanel& list() { return form->recorderTab().page(0); }
    RecorderRunner& runner() { return shared().recorderRunners->items(0); }
    void deleteRow(int row) {
        list().listView().setItemIndex(row);
        seams.messages.confirm = MsgResult::Yes;
        child<QAction>(list().popupMenu(), "MenuRecDel").trigger();
    }

    std::unique_ptr<RecorderSim> sim;
    AppFixture data;
    QtSeams seams;
    ProgressWindow proc;
    std::unique_ptr<GuideWindow> form;
};

}  // namespace

class RecorderViewsTest : public QObject {
    Q_OBJECT
private slots:
    void selectedReservationShowsInTheTimeChart() {
        WindowRig rig({seed("朝ドラ", 8, "1"), seed("映画", 21, "6")});
        QTRY_COMPARE_WITH_TIMEOUT(rig.list().rowCount(), 2, kReadTimeoutMs);
        TimeChart& chart = rig.form->timeChart();
        QCOMPARE(chart.parentWidget()->objectName(), QStringLiteral("PanelRecSchedule"));
        QCOMPARE(chart.shownKind(), TimeChartKind::None);

        rig.list().listView().setItemIndex(1);
        QCOMPARE(chart.shownKind(), TimeChartKind::Reservation);
        QCOMPARE(chart.shownReservation()->title, J("映画"));
        const TimeChartLayout layout = chart.layOut();
        QVERIFY(layout.drawn);
        QCOMPARE(layout.centre, 21 * 60 + 37);  // 21:15-22:00
        // Its own bar from the recorder's list; the morning one is far outside.
        QCOMPARE(layout.bars.size(), size_t{1});
        QCOMPARE(layout.bars[0].title, u("映画"));

        rig.list().listView().setItemIndex(0);
        QCOMPARE(chart.shownReservation()->title, J("朝ドラ"));
    }

    // The recorder stops answering: the client's three attempts fail, the warning names
    // the job and the reservation, and the window is usable again.
    void failingJobWarnsAndLeavesTheWindowEnabled() {
        WindowRig rig({seed("朝ドラ", 8, "1"), seed("映画", 21, "6")});
        QTRY_COMPARE_WITH_TIMEOUT(rig.list().rowCount(), 2, kReadTimeoutMs);
        rig.sim->clearRequestLog();
        rig.sim->dropConnections(1000);
        rig.deleteRow(0);
        QCOMPARE(rig.runner().jobKind, kJobDelete);
        QTRY_VERIFY_WITH_TIMEOUT(rig.seams.messages.shown.size() == 2, 60000);

        const SjisString warning = J("予約の削除に失敗しました。") + "\n" + J("朝ドラ");
        QCOMPARE(rig.seams.messages.shown[1].kind, MsgKind::Warning);
        QCOMPARE(rig.seams.messages.shown[1].text, warning);
        QVERIFY(rig.sim->requestCount() >= 3);  // tried three times
        QVERIFY(!rig.proc.isVisible());
        QVERIFY(rig.form->isEnabled());
        QCOMPARE(rig.runner().jobKind, kJobIdle);
        QLabel& label = rig.form->recorderTab().warningLabel();
        QVERIFY(!label.isHidden());
        QVERIFY2(label.text().endsWith(u("予約の削除に失敗しました。　朝ドラ")),
                 qPrintable(label.text()));
        QCOMPARE(rig.sim->reservations().size(), size_t{2});
    }

    // The list read that came while the user chose no longer holds the reservation: the
    // job stops with its warning on the tab, and nothing else is deleted.
    void jobWhoseReservationWentWarnsOnTheTab() {
        WindowRig rig({seed("朝ドラ", 8, "1"), seed("映画", 21, "6")});
        QTRY_COMPARE_WITH_TIMEOUT(rig.list().rowCount(), 2, kReadTimeoutMs);
        RecorderState state = rig.sim->state();
        state.reservations.erase(state.reservations.begin());
        rig.sim->setState(std::move(state));
        // A read starts; the delete asked for meanwhile waits for it.
        rig.runner().reset();
        rig.runner().tick();
        QVERIFY(rig.runner().listReadRunning());
        rig.deleteRow(0);
        QCOMPARE(rig.runner().jobKind, kJobDelete);

        QTRY_VERIFY_WITH_TIMEOUT(rig.seams.messages.shown.size() == 2, kReadTimeoutMs);
        const auto& shown = rig.seams.messages.shown[1];
        QCOMPARE(shown.kind, MsgKind::Warning);
        QVERIFY2(fromSjis(shown.text).startsWith(u("予約の削除に失敗しました。")),
                 shown.text.c_str());
        QLabel& label = rig.form->recorderTab().warningLabel();
        QVERIFY2(label.text().contains(u("予約の削除に失敗しました。")), qPrintable(label.text()));
        QCOMPARE(rig.list().rowCount(), 1);
        QCOMPARE(rig.sim->reservations().size(), size_t{1});
        QCOMPARE(rig.sim->reservations()[0].field("title_name"), J("映画"));
        QVERIFY(rig.form->isEnabled());
    }

    // "予約変更" and the popup's "設定変更" read the chosen reservation's detail, which
    // leads to the change dialog.
    void changeReadsTheReservationsDetail() {
        auto sim = startRecorder({seed("朝ドラ", 8, "1"), seed("映画", 21, "6")});
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {recorderEntry("RD1", sim->port())});
        QtSeams seams;
        {
            SimpleWindow form(seams.make(data.folder()), {});
            form.show();
            ReservationListPanel& list = form.recorderTabBar().list();
            QTRY_COMPARE_WITH_TIMEOUT(list.rowCount(), 2, kReadTimeoutMs);
            list.listView().setItemIndex(1);
            sim->clearRequestLog();
            child<QPushButton>(form, "BBtnRecChange").click();
            RecorderRunners& runners = *shared().recorderRunners;
            QCOMPARE(runners.items(0).jobKind, kJobDetail);
            QCOMPARE(runners.detailRecorderIndex, 0);
            QCOMPARE(runners.detailItemIndex, 1);
            QTRY_COMPARE_WITH_TIMEOUT(runners.items(0).jobKind, kJobIdle, kReadTimeoutMs);
            QVERIFY(requested(*sim, "proginfo.htm"));
            QVERIFY(runners.items(0).items.items(1).hasDetail);
        }
        {
            GuideWindow form(seams.make(data.folder()), {});
            form.show();
            QTRY_COMPARE_WITH_TIMEOUT(form.recorderTab().page(0).rowCount(), 2, kReadTimeoutMs);
            ReservationListPanel& list = form.recorderTab().page(0);
            list.listView().setItemIndex(0);
            child<QAction>(list.popupMenu(), "MenuRecChange").trigger();
            RecorderRunners& runners = *shared().recorderRunners;
            QCOMPARE(runners.items(0).jobKind, kJobDetail);
            QCOMPARE(runners.detailItemIndex, 0);
            QTRY_COMPARE_WITH_TIMEOUT(runners.items(0).jobKind, kJobIdle, kReadTimeoutMs);
            QVERIFY(runners.items(0).items.items(0).hasDetail);
        }
        QVERIFY(seams.messages.shown.empty());
    }

    // The simple window's strip: the tabs, and the same warnings.
    void simpleWindowShowsWarningsOnItsTab() {
        auto sim = startRecorder({seed("朝ドラ", 8, "1")});
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {recorderEntry("RD1", sim->port())});
        QtSeams seams;
        ProgressWindow proc;
        SimpleWindow form(seams.make(data.folder()), {});
        form.setProgressForm(&proc);
        form.show();
        ReservationListPanel& list = form.recorderTabBar().list();
        QTRY_COMPARE_WITH_TIMEOUT(list.rowCount(), 1, kReadTimeoutMs);
        // The strip made while the window was being shown takes its room.
        form.pCtrl().setCurrentIndex(1);
        QTabBar& tabs = form.recorderTabBar().tabBar();
        QCOMPARE(tabs.count(), 2);
        QTRY_VERIFY(tabs.height() >= tabs.sizeHint().height());
        sim->dropConnections(1000);
        list.listView().setItemIndex(0);
        seams.messages.confirm = MsgResult::Yes;
        child<QPushButton>(form, "BBtnRecDel").click();
        QTRY_VERIFY_WITH_TIMEOUT(seams.messages.shown.size() == 2, 60000);
        QLabel& label = form.recorderTabBar().warningLabel();
        QVERIFY2(label.text().endsWith(u("予約の削除に失敗しました。　朝ドラ")),
                 qPrintable(label.text()));
        QVERIFY(form.isEnabled());
        QVERIFY(!proc.isVisible());
    }
};

QTEST_MAIN(RecorderViewsTest)
#include "recorder_views_test.moc"
