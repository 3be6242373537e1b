// The recorder views against emulated recorders of both families in this process: the
// default window's pages, the simple window's tab strip, selection, the popup's delete
// and the tab's warnings.

#include "views/recorder_tab.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QtTest>
#include <memory>

#include "app_fixture.h"
#include "app_seams.h"
#include "recorder/runners.h"
#include "records/recorder_models.h"
#include "runtime/shared_objects.h"
#include "ui/qt_text.h"
#include "widget_support.h"

namespace {

constexpr int kReadTimeoutMs = 20000;

// An emulated recorder of the shipped model `model`, holding `seeds`.
std::unique_ptr<RecorderSim> startModel(const char* model, const std::vector<RecorderSeed>& seeds) {
    RecorderModels models;
    models.load(DefinitionsFile(TAVIMORA_SHIPPED_DATA));
    RecorderSimConfig config;
    config.model = models.item(models.indexOfName(model));
    config.family =
        config.model.netNaviVersion == 3 ? RecorderFamily::Script : RecorderFamily::Frame;
    RecorderState state = defaultRecorderState();
    for (const RecorderSeed& seed : seeds) addSeededReservation(config.family, state, seed);
    config.initial = std::make_unique<RecorderState>(std::move(state));
    return std::make_unique<RecorderSim>(std::move(config));
}

std::string entry(const char* name, const char* model, int port) {
    return std::string("Name=") + name + ",Host=http://127.0.0.1,MatineCode=" + model +
           ",Port=" + std::to_string(port) + ",EnablePassword=0,User=TOSHIBA";
}

QStringList titles(const ReservationListPanel& list) {
    QStringList titles;
    for (int i = 0; i < list.rowCount(); ++i) titles << list.rowTexts(i).last();
    return titles;
}

// The shared objects over a config.ini naming the emulators, the runners reading.
struct Rig {
    explicit Rig(const std::vector<std::string>& recorders) {
        data.copyShippedData();
        writeConfig(data, recorders);
        scope = std::make_unique<SharedObjectsScope>(seams.make(data.folder()), data.folder());
    }
    RecorderRunners& runners() { return *shared().recorderRunners; }
    void start() {
        runners().rebuild();
        runners().refreshAll();
    }
    bool everyListRead() {
        for (int i = 0; i < runners().count(); ++i)
            if (runners().items(i).listState != kListRead) return false;
        return true;
    }

    AppFixture data;
    QtSeams seams;
    std::unique_ptr<SharedObjectsScope> scope;
};

}  // namespace

class RecorderTabTest : public QObject {
    Q_OBJECT
private slots:
    // One recorder of each family: the default window's pages and the simple window's
    // strip list what each recorder holds.
    void listsTheReservationsOfBothFamilies() {
        auto frame = startModel("RD-XS40", {seed("朝ドラ", 8, "1"), seed("映画", 21, "6")});
        auto script = startModel("RD-XD91", {seed("深夜", 22, "4")});
        Rig rig(
            {entry("居間", "RD-XS40", frame->port()), entry("寝室", "RD-XD91", script->port())});
        RecorderTab tab(rig.runners(), rig.seams.messages);
        RecorderTabBar bar(rig.runners(), rig.seams.messages);
        rig.runners().onListChanged = [&](RecorderRunners&, int recorderIndex) {
            tab.recorderListChanged(recorderIndex);
            bar.recorderListChanged(recorderIndex);
        };
        rig.start();  // each runner added makes the pages anew
        bar.rebuildTabs();
        QCOMPARE(tab.pageCount(), 2);
        QCOMPARE(tab.tabs().tabText(0), u("居間"));
        QCOMPARE(tab.tabs().tabText(1), u("寝室"));
        QCOMPARE(bar.tabBar().count(), 3);
        QCOMPARE(bar.tabBar().tabText(0), u("すべて"));
        QCOMPARE(bar.tabBar().tabText(2), u("寝室"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.everyListRead(), kReadTimeoutMs);

        QCOMPARE(titles(tab.page(0)), (QStringList{u("朝ドラ"), u("映画")}));
        QCOMPARE(titles(tab.page(1)), QStringList{u("深夜")});
        QCOMPARE(tab.page(0).rowTexts(1), (QStringList{u("Ｖ"), u("R1"), u("12/12(土)"),
                                                       u("21:15-22:00"), u("CH 6"), u("映画")}));
        const QStringList scriptRow = tab.page(1).rowTexts(0);
        QCOMPARE(scriptRow.mid(0, 4),
                 (QStringList{u("Ｖ"), u("R1"), u("12/12(土)"), u("22:15-23:00")}));
        // The script pages' channel as the recorder lists it, not read as a frame code.
        QCOMPARE(scriptRow[4], u("NHK総合"));
        // "すべて": every recorder, recorder 0's first; a recorder's tab: only its own.
        QCOMPARE(titles(bar.list()), (QStringList{u("朝ドラ"), u("映画"), u("深夜")}));
        bar.tabBar().setCurrentIndex(2);
        QCOMPARE(titles(bar.list()), QStringList{u("深夜")});
        bar.tabBar().setCurrentIndex(1);
        QCOMPARE(titles(bar.list()), (QStringList{u("朝ドラ"), u("映画")}));
        QVERIFY(rig.seams.messages.shown.empty());
    }

    // The selection names the recorder and its reservation, on each page and on the strip.
    void selectionNamesTheReservation() {
        auto first = startModel("RD-XS40", {seed("朝ドラ", 8, "1")});
        auto second = startModel("RD-XS40", {seed("映画", 21, "6"), seed("深夜", 23, "4")});
        Rig rig({entry("RD1", "RD-XS40", first->port()), entry("RD2", "RD-XS40", second->port())});
        RecorderTabBar bar(rig.runners(), rig.seams.messages);
        rig.runners().onListChanged = [&](RecorderRunners&, int r) { bar.recorderListChanged(r); };
        rig.start();
        bar.rebuildTabs();
        QTRY_COMPARE_WITH_TIMEOUT(bar.list().rowCount(), 3, kReadTimeoutMs);
        QSignalSpy spy(&bar, &RecorderTabBar::reservationSelected);
        bar.list().listView().setItemIndex(2);
        QCOMPARE(spy.size(), 1);
        const auto ref = spy.at(0).at(0).value<ReservationRef>();
        QCOMPARE(ref.recorderIndex, 1);
        QCOMPARE(ref.reservationIndex, 1);
        QCOMPARE(listedReservation(rig.runners(), ref)->title, J("深夜"));

        // A read that moves it keeps it selected; one that takes it away says so.
        RecorderRunner& runner = rig.runners().items(1);
        runner.items.remove(0);
        bar.recorderListChanged(1);
        ReservationRef now;
        QVERIFY(bar.selected(now));
        QCOMPARE(now.reservationIndex, 0);
        QCOMPARE(spy.size(), 1);
        runner.items.remove(0);
        bar.recorderListChanged(1);
        QVERIFY(!bar.selected(now));
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).value<ReservationRef>().recorderIndex, -1);
    }

    // The popup's delete asks, names the reservation, and the recorder loses it.
    void popupDeleteAsksThenDeletes() {
        auto sim = startModel("RD-XS40", {seed("朝ドラ", 8, "1"), seed("映画", 21, "6")});
        Rig rig({entry("RD1", "RD-XS40", sim->port())});
        RecorderTab tab(rig.runners(), rig.seams.messages);
        rig.runners().onListChanged = [&](RecorderRunners&, int r) { tab.recorderListChanged(r); };
        rig.start();
        QTRY_COMPARE_WITH_TIMEOUT(tab.page(0).rowCount(), 2, kReadTimeoutMs);
        ReservationListPanel& list = tab.page(0);
        QMenu& menu = list.popupMenu();
        QAction& remove = child<QAction>(menu, "MenuRecDel");
        QCOMPARE(remove.text(), u("予約削除"));
        QCOMPARE(child<QAction>(menu, "MenuRecChange").text(), u("設定変更"));
        QCOMPARE(child<QAction>(menu, "MenuRefresh").text(), u("最新の状態に更新"));

        remove.trigger();  // nothing selected: nothing asked
        QVERIFY(rig.seams.messages.shown.empty());

        list.listView().setItemIndex(1);
        rig.seams.messages.confirm = MsgResult::No;
        remove.trigger();
        QCOMPARE(rig.seams.messages.shown.size(), size_t{1});
        QCOMPARE(fromSjis(rig.seams.messages.shown[0].text),
                 u("この予約を解除しますか？\r\n\r\n12/12(土) 21:15-22:00 CH 6\r\n映画"));
        QCOMPARE(rig.runners().items(0).jobKind, kJobIdle);

        rig.seams.messages.confirm = MsgResult::Yes;
        remove.trigger();
        QCOMPARE(rig.runners().items(0).jobKind, kJobDelete);
        QTRY_COMPARE_WITH_TIMEOUT(sim->reservations().size(), size_t{1}, kReadTimeoutMs);
        QCOMPARE(sim->reservations()[0].field("title_name"), J("朝ドラ"));
        QTRY_COMPARE_WITH_TIMEOUT(titles(list), QStringList{u("朝ドラ")}, kReadTimeoutMs);
        ReservationRef ref;
        QVERIFY(!list.selected(ref));  // its neighbour did not take its place
        QCOMPARE(rig.seams.messages.shown.size(), size_t{2});
    }

    // "最新の状態に更新": the runners are made anew and read again; the pages follow.
    void refreshMakesTheRunnersAnew() {
        auto sim = startModel("RD-XS40", {seed("朝ドラ", 8, "1")});
        Rig rig({entry("RD1", "RD-XS40", sim->port())});
        RecorderTab tab(rig.runners(), rig.seams.messages);
        rig.runners().onListChanged = [&](RecorderRunners&, int r) { tab.recorderListChanged(r); };
        rig.start();
        QTRY_COMPARE_WITH_TIMEOUT(tab.page(0).rowCount(), 1, kReadTimeoutMs);
        sim->addReservation(seedReservation(sim->family(), sim->state(), seed("映画", 21, "6")));
        // Without it the recorder, read once, is not read again.
        child<QAction>(tab.page(0).popupMenu(), "MenuRefresh").trigger();
        QTRY_COMPARE_WITH_TIMEOUT(tab.page(0).rowCount(), 2, kReadTimeoutMs);
        QCOMPARE(tab.pageCount(), 1);
    }

    void warningLineNamesTheRecorderWhenThereAreSeveral() {
        Rig one({entry("居間", "RD-XS40", 9)});
        one.runners().rebuild();
        const SjisString text = J("予約の削除に失敗しました。") + "\n" + J("朝ドラ");
        QCOMPARE(warningLine(one.runners(), 0, text), u("予約の削除に失敗しました。　朝ドラ"));
        one.scope.reset();
        Rig two({entry("居間", "RD-XS40", 9), entry("寝室", "RD-XS40", 9)});
        two.runners().rebuild();
        QCOMPARE(warningLine(two.runners(), 1, text),
                 u("寝室：　予約の削除に失敗しました。　朝ドラ"));
    }

    // A failed job's warning stays in view under the list, beside its box.
    void warningShowsUnderTheList() {
        auto sim = startModel("RD-XS40", {seed("朝ドラ", 8, "1")});
        Rig rig({entry("RD1", "RD-XS40", sim->port())});
        RecorderTabBar bar(rig.runners(), rig.seams.messages);
        rig.runners().onWarning = [&](RecorderRunners&, int, const SjisString& text) {
            bar.showWarning(warningLine(rig.runners(), 0, text));
        };
        rig.start();
        bar.rebuildTabs();
        QVERIFY(bar.warningLabel().isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(rig.everyListRead(), kReadTimeoutMs);
        sim->dropConnections(1000);
        QVERIFY(rig.runners().items(0).startDelete(0));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.seams.messages.shown.empty(), 30000);
        const SjisString warning = J("予約の削除に失敗しました。") + "\n" + J("朝ドラ");
        QVERIFY(rig.seams.messages.has(MsgKind::Warning, warning));
        QVERIFY(!bar.warningLabel().isHidden());
        // One recorder: no name in front; the title on the same line.
        QVERIFY2(bar.warningLabel().text().endsWith(u("予約の削除に失敗しました。　朝ドラ")),
                 qPrintable(bar.warningLabel().text()));
    }
};

QTEST_MAIN(RecorderTabTest)
#include "recorder_tab_test.moc"
