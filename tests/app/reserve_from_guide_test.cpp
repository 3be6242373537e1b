// The default window end to end against an emulated recorder of each family in this
// process: a programme reserved from the grid's popup and from the list, the reservation
// shown on the recorder tab, in the list, on the grid and in the time chart, then changed
// and deleted from the recorder tab, also when the recorder's list changed meanwhile.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/guide_window.h"
#include "app_fixture.h"
#include "app_seams.h"
#include "guide/guide_cache.h"
#include "recorder/runners.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/genres.h"
#include "records/list_columns.h"
#include "records/programme.h"
#include "records/recorders.h"
#include "records/reservation.h"
#include "runtime/shared_objects.h"
#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "views/guide_pane.h"
#include "views/programme_grid.h"
#include "views/programme_list.h"
#include "views/recorder_tab.h"
#include "views/reservation_dialog.h"
#include "views/time_chart.h"
#include "views/virtual_list_view.h"
#include "widget_support.h"

Q_DECLARE_METATYPE(RecorderFamily)

namespace {

constexpr int kTimeoutMs = 30000;

// Waits for the reservation dialog to be up and modal, lets `act` work on it as a user
// would, then presses OK.
class DialogHook final : public QObject {
public:
    explicit DialogHook(std::function<void(ReservationDialog&)> act) : act_(std::move(act)) {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<ReservationDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            timer_.stop();
            act_(*dialog);
            ++shown;
            child<QPushButton>(*dialog, "BBtnOk").click();
        });
        timer_.start();
    }
    int shown = 0;

private:
    std::function<void(ReservationDialog&)> act_;
    QTimer timer_;
};

const char* modelOf(RecorderFamily family) {
    return family == RecorderFamily::Frame ? "RD-XS40" : "RD-XD91";
}

// A reservation on the recorder's "ＴＢＳ" line (frame pages: option "6"; script pages:
// terrestrial analogue, the list's fourth entry) tomorrow at `hour`:00 for 30 minutes.
RecorderSeed tomorrowSeed(const char* title, int hour) {
    const QDate day = QDate::currentDate().addDays(1);
    Reservation dated;
    dated.dateTimeStart.setFields(day.year(), day.month(), day.day(), hour, 0);
    return RecorderSeed{.title = J(title),
                        .channel = "6",
                        .medium = 1,
                        .listPosition = 3,
                        .date = dated.formDateText(),
                        .startHour = hour,
                        .endHour = hour,
                        .endMinute = 30};
}

const RecorderReservation* titled(const std::vector<RecorderReservation>& list,
                                  const SjisString& title) {
    for (const RecorderReservation& r : list)
        if (r.field("title_name") == title) return &r;
    return nullptr;
}

// The default window with its reservation dialog over one emulated recorder "RD1" that
// holds the reservations `seeds`; the channel "ＴＢＳ" on the recorder's line 6 (script
// pages: list index 10), "ドラマ" linked to the preset "ドラマ用", every reservation asked
// in the dialog.
struct Rig {
    Rig(RecorderFamily family, const std::vector<RecorderSeed>& seeds) : family(family) {
        RecorderModels models;
        models.load(DefinitionsFile(TAVIMORA_SHIPPED_DATA));
        RecorderSimConfig config;
        config.model = models.item(models.indexOfName(modelOf(family)));
        config.family = family;
        RecorderState state = defaultRecorderState();
        for (const RecorderSeed& s : seeds) addSeededReservation(family, state, s);
        config.initial = std::make_unique<RecorderState>(std::move(state));
        sim = std::make_unique<RecorderSim>(std::move(config));
        data.copyShippedData();
        writeConfig(data,
                    {std::string("Name=RD1,Host=http://127.0.0.1,MatineCode=") + modelOf(family) +
                     ",Port=" + std::to_string(sim->port()) + ",EnablePassword=0,User=TOSHIBA"});
        form = std::make_unique<GuideWindow>(seams.make(data.folder()), std::filesystem::path());
        form->setProgressForm(&proc);
        form->setReservationDialog(&dialog);
        configure(*shared().config);
        // The grid's columns as a start with this channel table makes them.
        shared().gridColumns->setDefault(shared().config->channels);
        form->show();
    }
    ~Rig() { form.reset(); }

    static void configure(Configuration& config) {
        Channel& tbs = config.channels.add();
        tbs.name = J("ＴＢＳ");
        tbs.visible = 1;
        ChannelLine& line = config.recorders.item(0).channels.add();
        line.name = tbs.name;
        line.line = 6;
        line.lineXd = 10;
        GenreMapping& genre = config.genres.add();
        genre.guideGenreText = J("ドラマ");
        genre.recorderGenre = 2;
        if (config.presets->count() == 0) config.presets->add();
        config.presets->items(0).name = J("標準");
        Reservation& drama = config.presets->add();
        drama.name = J("ドラマ用");
        drama.linkEnabled = true;
        drama.linkGenre = 2;
        drama.rate = 8;    // "MN2.0"
        drama.audio = 2;   // "L-PCM"
        drama.medium = 1;  // "DVD"
        config.askPerReservation = 1;
    }

    Programme& addProgramme(const char* title, int days, int hour, int episode) {
        const QDate day = QDate::currentDate().addDays(days);
        auto p = std::make_unique<Programme>();
        p->title = J(title);
        p->genreText = J("ドラマ");
        p->channel = 0;
        p->episodeNumber = episode;
        p->comment = J("第５話のあらすじ");
        p->dateTimeStart.setFields(day.year(), day.month(), day.day(), hour, 0);
        p->dateTimeStop.setFields(day.year(), day.month(), day.day(), hour, 54);
        return shared().guide->addItem(std::move(p));
    }

    GuidePane& pane() { return form->guidePane(); }
    ProgrammeGrid& grid() { return pane().programmeGrid(); }
    ReservationListPanel& tab() { return form->recorderTab().page(0); }
    RecorderRunner& runner() { return shared().recorderRunners->items(0); }
    const ReservationList& listed() { return runner().items; }

    // The list read, the runner idle.
    void waitIdle() {
        QTRY_VERIFY_WITH_TIMEOUT(runner().readOk && runner().jobKind == kJobIdle, kTimeoutMs);
    }

    // Scrolls the grid to `programme`'s hours and gives the middle of its cell.
    QPoint showInGrid(const Programme& programme) {
        form->guidePane().pageControl().setCurrentIndex(1);
        const long long minutes =
            programme.dateTimeStart.linearMinutes() - grid().baseTime().linearMinutes();
        grid().setHourPosition(static_cast<int>(minutes / 60));
        const GridRect r = grid().rectOf(&programme);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // A click on the programme's cell, the popup there and its recorder item "RD1".
    void reserveFromGrid(const Programme& programme) {
        const QPoint at = showInGrid(programme);
        QWidget& surface = grid().surface();
        QTest::mouseClick(&surface, Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, surface.mapToGlobal(at));
        QApplication::sendEvent(&surface, &event);
        QMenu& popup = pane().popupMenu();
        QTRY_VERIFY(popup.isVisible());
        QMenu& recorders = child<QMenu>(popup, "MenuRec");
        QCOMPARE(recorders.actions().size(), 1);
        QAction* rd1 = recorders.actions()[0];
        QCOMPARE(rd1->text(), u("RD1"));
        QVERIFY(rd1->isEnabled());
        popup.hide();
        rd1->trigger();
    }

    // A double click on the programme's row of the list.
    void reserveFromList(const Programme& programme) {
        form->guidePane().pageControl().setCurrentIndex(0);
        VirtualListView& view = pane().programmeList().listView();
        QTRY_VERIFY_WITH_TIMEOUT(view.indexOfData(&programme) >= 0, kTimeoutMs);
        const int row = view.indexOfData(&programme);
        view.setTopRow(row);
        const QRect cell = view.visualRect(view.model()->index(row, 0));
        QCOMPARE(view.hitRow(cell.center()), row);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    }

    int tabRowOf(const SjisString& title) {
        for (int i = 0; i < tab().rowCount(); ++i)
            if (const Reservation* r = tab().reservation(tab().row(i)); r && r->title == title)
                return i;
        return -1;
    }

    void changeFromTab(int row) {
        tab().listView().setItemIndex(row);
        child<QAction>(tab().popupMenu(), "MenuRecChange").trigger();
    }

    void deleteFromTab(int row) {
        tab().listView().setItemIndex(row);
        seams.messages.confirm = MsgResult::Yes;
        child<QAction>(tab().popupMenu(), "MenuRecDel").trigger();
    }

    // Removes the recorder's reservation `title` without the program knowing.
    void dropOnRecorder(const SjisString& title) {
        RecorderState state = sim->state();
        std::erase_if(state.reservations,
                      [&](const RecorderReservation& r) { return r.field("title_name") == title; });
        sim->setState(std::move(state));
    }

    RecorderFamily family;
    std::unique_ptr<RecorderSim> sim;
    AppFixture data;
    QtSeams seams;
    ProgressWindow proc;
    ReservationDialog dialog;
    std::unique_ptr<GuideWindow> form;
};

// The posted fields of a reservation tomorrow (`days`) at `hour`:`minute`..`hour`:54 on
// "ＴＢＳ" with the preset "ドラマ用".
void checkPosted(const RecorderReservation& posted, RecorderFamily family, int days, int hour,
                 int minute) {
    const QDate day = QDate::currentDate().addDays(days);
    Reservation expected;
    expected.dateTimeStart.setFields(day.year(), day.month(), day.day(), hour, 0);
    QCOMPARE(posted.field("date"), expected.formDateText());
    QCOMPARE(posted.field("start_hour"), SjisString(std::to_string(hour)));
    QCOMPARE(posted.field("start_minute"), SjisString(std::to_string(minute)));
    QCOMPARE(posted.field("end_hour"), SjisString(std::to_string(hour)));
    QCOMPARE(posted.field("end_minute"), SjisString("54"));
    QCOMPARE(posted.field("amode"), SjisString("3"));  // "L-PCM"
    QCOMPARE(posted.field("disc"), SjisString("1"));   // "DVD"
    if (family == RecorderFamily::Frame) {
        QCOMPARE(posted.field("channel"), SjisString("6"));
        QCOMPARE(posted.field("vrate"), SjisString("2000"));  // "MN2.0"
    } else {
        QCOMPARE(posted.field("broadcast"), SjisString("1"));
        QCOMPARE(posted.field("channel_list"), SjisString("3"));
        QCOMPARE(posted.field("channel_no"), SjisString("6"));
    }
}

void families_data() {
    QTest::addColumn<RecorderFamily>("family");
    QTest::newRow("frame pages") << RecorderFamily::Frame;
    QTest::newRow("script pages") << RecorderFamily::Script;
}

}  // namespace

class ReserveFromGuideTest : public QObject {
    Q_OBJECT
private slots:
    void reserveFromGridAndList_data() { families_data(); }
    void reserveFromGridAndList() {
        QFETCH(RecorderFamily, family);
        Rig rig(family, {tomorrowSeed("朝ドラ", 8)});
        Programme& drama = rig.addProgramme("ドラマ", 1, 21, 5);
        Programme& later = rig.addProgramme("ドラマ", 2, 22, 6);
        rig.waitIdle();

        // From the grid: the dialog comes with the linked preset; OK posts it.
        QString presetShown;
        {
            DialogHook accept([&](ReservationDialog& d) {
                presetShown = child<QComboBox>(d, "CBoxRateList").currentText();
            });
            rig.reserveFromGrid(drama);
            QCOMPARE(accept.shown, 1);
        }
        QCOMPARE(presetShown, u("ドラマ用"));
        const SjisString title = J("ドラマ #5");
        QTRY_VERIFY_WITH_TIMEOUT(titled(rig.sim->reservations(), title), kTimeoutMs);
        QCOMPARE(rig.sim->reservations().size(), 2u);
        checkPosted(*titled(rig.sim->reservations(), title), family, 1, 21, 0);

        // The list read after it: on the recorder tab, marked in the list and on the grid.
        QTRY_VERIFY_WITH_TIMEOUT(rig.tabRowOf(title) >= 0, kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(drama.reserved, kTimeoutMs);
        QVERIFY(!later.reserved);
        ProgrammeListPanel& list = rig.pane().programmeList();
        const int listRow = list.listView().indexOfData(&drama);
        QVERIFY(listRow >= 0);
        const QString markText = fromSjis(shared().config->recorders.item(0).markText);
        QVERIFY(!markText.trimmed().isEmpty());
        bool markShown = false;
        for (int c = 0; c < list.listView().columnCount() && !markShown; ++c)
            markShown = list.cellText(listRow, c) == markText;
        QVERIFY(markShown);
        const QPoint cell = rig.showInGrid(drama);
        const GridMark* mark = rig.grid().markAt(cell.x(), cell.y());
        QVERIFY(mark);
        QCOMPARE(mark->recorderIndex, 0);
        QCOMPARE(rig.listed().items(mark->reservationIndex).title, title);

        // Chosen on the grid or on the tab, the time chart shows it.
        QTest::mouseClick(&rig.grid().surface(), Qt::LeftButton, {}, cell);
        TimeChart& chart = rig.form->timeChart();
        QCOMPARE(chart.shownKind(), TimeChartKind::Reservation);
        QCOMPARE(chart.shownReservation()->title, title);
        rig.tab().listView().setItemIndex(0);
        QVERIFY(chart.shownReservation()->title != title);
        rig.tab().listView().setItemIndex(rig.tabRowOf(title));
        QCOMPARE(chart.shownReservation()->title, title);
        QVERIFY(chart.layOut().drawn);

        // From the list: a double click.
        rig.waitIdle();
        {
            DialogHook accept([](ReservationDialog&) {});
            rig.reserveFromList(later);
            QCOMPARE(accept.shown, 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(titled(rig.sim->reservations(), J("ドラマ #6")), kTimeoutMs);
        QCOMPARE(rig.sim->reservations().size(), 3u);
        checkPosted(*titled(rig.sim->reservations(), J("ドラマ #6")), family, 2, 22, 0);
        QTRY_VERIFY_WITH_TIMEOUT(later.reserved, kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(rig.tabRowOf(J("ドラマ #6")) >= 0, kTimeoutMs);
        QVERIFY(rig.seams.messages.shown.empty());
    }

    void changeAndDeleteFromTheTab_data() { families_data(); }
    void changeAndDeleteFromTheTab() {
        QFETCH(RecorderFamily, family);
        Rig rig(family, {tomorrowSeed("朝ドラ", 8), tomorrowSeed("映画", 12)});
        Programme& drama = rig.addProgramme("ドラマ", 1, 21, 5);
        rig.waitIdle();
        {
            DialogHook accept([](ReservationDialog&) {});
            rig.reserveFromList(drama);
        }
        const SjisString title = J("ドラマ #5");
        QTRY_VERIFY_WITH_TIMEOUT(rig.tabRowOf(title) >= 0, kTimeoutMs);
        rig.waitIdle();

        // "設定変更": a new title, ten minutes later, the first preset.
        {
            DialogHook change([](ReservationDialog& d) {
                child<QLineEdit>(d, "EditTitle").setText(u("ドラマ 改"));
                child<QPushButton>(d, "BtnStart3").click();
                child<QComboBox>(d, "CBoxRateList").setCurrentIndex(0);  // "標準"
            });
            rig.changeFromTab(rig.tabRowOf(title));
            QTRY_COMPARE_WITH_TIMEOUT(change.shown, 1, kTimeoutMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(titled(rig.sim->reservations(), J("ドラマ 改")), kTimeoutMs);
        std::vector<RecorderReservation> held = rig.sim->reservations();
        QCOMPARE(held.size(), 3u);
        QVERIFY(!titled(held, title));
        const RecorderReservation& changed = *titled(held, J("ドラマ 改"));
        QCOMPARE(changed.field("start_hour"), SjisString("21"));
        QCOMPARE(changed.field("start_minute"), SjisString("10"));
        QCOMPARE(changed.field("end_minute"), SjisString("54"));
        QCOMPARE(changed.field("amode"), SjisString("1"));  // the first preset's "M1"
        QCOMPARE(changed.field("disc"), SjisString("0"));   // and "HDD"
        if (family == RecorderFamily::Frame) QCOMPARE(changed.field("vrate"), SjisString("1"));
        QVERIFY(titled(held, J("朝ドラ")) && titled(held, J("映画")));
        QTRY_VERIFY_WITH_TIMEOUT(rig.tabRowOf(J("ドラマ 改")) >= 0, kTimeoutMs);
        rig.waitIdle();

        // "予約削除", confirmed.
        rig.deleteFromTab(rig.tabRowOf(J("ドラマ 改")));
        QTRY_VERIFY_WITH_TIMEOUT(!titled(rig.sim->reservations(), J("ドラマ 改")), kTimeoutMs);
        held = rig.sim->reservations();
        QCOMPARE(held.size(), 2u);
        QVERIFY(titled(held, J("朝ドラ")) && titled(held, J("映画")));
        QTRY_COMPARE_WITH_TIMEOUT(rig.tab().rowCount(), 2, kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!drama.reserved, kTimeoutMs);
        QCOMPARE(rig.seams.messages.shown.size(), 1u);  // the delete's confirmation
        QCOMPARE(rig.seams.messages.shown[0].kind, MsgKind::Confirmation);
    }

    // The recorder's list loses an earlier reservation after the program read it: the
    // change, asked for before (while the detail is read) or while the dialog is open,
    // reaches the reservation the user chose, and the delete too.
    void jobsFollowTheChosenReservation_data() {
        QTest::addColumn<RecorderFamily>("family");
        QTest::addColumn<bool>("whileEditing");
        QTest::newRow("frame pages, before the change") << RecorderFamily::Frame << false;
        QTest::newRow("frame pages, while editing") << RecorderFamily::Frame << true;
        QTest::newRow("script pages, before the change") << RecorderFamily::Script << false;
        QTest::newRow("script pages, while editing") << RecorderFamily::Script << true;
    }
    void jobsFollowTheChosenReservation() {
        QFETCH(RecorderFamily, family);
        QFETCH(bool, whileEditing);
        Rig rig(family,
                {tomorrowSeed("朝ドラ", 8), tomorrowSeed("映画", 12), tomorrowSeed("夜ドラ", 22)});
        rig.waitIdle();
        QCOMPARE(rig.tab().rowCount(), 3);
        const int row = rig.tabRowOf(J("夜ドラ"));
        QVERIFY(row >= 0);

        if (!whileEditing) rig.dropOnRecorder(J("朝ドラ"));
        {
            DialogHook change([&](ReservationDialog& d) {
                if (whileEditing) {
                    rig.dropOnRecorder(J("朝ドラ"));
                    // The list is read again while the user edits.
                    rig.runner().reset();
                    rig.runner().tick();
                    QTRY_VERIFY_WITH_TIMEOUT(
                        rig.listed().count() == 2 && rig.runner().jobKind == kJobIdle, kTimeoutMs);
                }
                child<QLineEdit>(d, "EditTitle").setText(u("夜ドラ 改"));
            });
            rig.changeFromTab(row);
            QTRY_COMPARE_WITH_TIMEOUT(change.shown, 1, kTimeoutMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(titled(rig.sim->reservations(), J("夜ドラ 改")), kTimeoutMs);
        std::vector<RecorderReservation> held = rig.sim->reservations();
        QCOMPARE(held.size(), 2u);
        QVERIFY(titled(held, J("映画")));
        QCOMPARE(titled(held, J("映画"))->field("start_hour"), SjisString("12"));
        QCOMPARE(titled(held, J("夜ドラ 改"))->field("start_hour"), SjisString("22"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.tabRowOf(J("夜ドラ 改")) >= 0, kTimeoutMs);
        rig.waitIdle();

        // The same for a delete: "映画" goes behind the program's back, "夜ドラ 改" is
        // deleted.
        QCOMPARE(rig.tab().rowCount(), 2);
        const int last = rig.tabRowOf(J("夜ドラ 改"));
        rig.dropOnRecorder(J("映画"));
        rig.deleteFromTab(last);
        QTRY_VERIFY_WITH_TIMEOUT(rig.runner().jobKind == kJobIdle && rig.runner().readOk,
                                 kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(rig.sim->reservations().size(), 0u, kTimeoutMs);
    }
};

QTEST_MAIN(ReserveFromGuideTest)
#include "reserve_from_guide_test.moc"
