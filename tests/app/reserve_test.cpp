// Reserving from the simple window's programme list and changing the reservation through
// the reservation dialog, against an emulated recorder of each family in this process.

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/simple_window.h"
#include "app_fixture.h"
#include "app_seams.h"
#include "guide/guide_cache.h"
#include "recorder/runners.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/genres.h"
#include "records/programme.h"
#include "records/recorders.h"
#include "records/reservation.h"
#include "runtime/shared_objects.h"
#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "views/programme_list.h"
#include "views/reservation_dialog.h"
#include "views/virtual_list_view.h"
#include "widget_support.h"

Q_DECLARE_METATYPE(RecorderFamily)

namespace {

// Bound on every QTRY wait in these tests, 30000 ms, long enough for a list read, an entry and the
// read that follows it.
constexpr int kTimeoutMs = 30000;

// Waits for the reservation dialog to be up and modal, lets `act` work on it (as a user
// would), then presses its OK button.
class DialogHook final : public QObject {
public:
    // Polling starts as soon as the hook is built, so it must exist before the call that opens the
    // dialog. Callers read `shown` right after that call returns, which relies on the dialog
    // running modally in a nested event loop where this 20 ms timer keeps firing.
    explicit DialogHook(std::function<void(ReservationDialog&)> act, bool ok = true)
        : act_(std::move(act)) {
        timer_.setInterval(20);
        // `ok` is captured by value because the constructor parameter is gone by the time the
        // timer fires. Ticks that find no modal widget, a modal widget of another class
        // (qobject_cast gives null) or a hidden dialog just wait for the next tick.
        connect(&timer_, &QTimer::timeout, this, [this, ok] {
            auto* dialog = qobject_cast<ReservationDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            // Stopped before `act_` runs because an action may spin the event loop itself (QTRY,
            // qWait); a later tick would otherwise act on the same dialog again.
            timer_.stop();
            act_(*dialog);
            // Because the timer is stopped before this point, `shown` reaches at most 1 per hook.
            ++shown;
            // With ok == false the hook presses BBtnCancel, so the edit is dropped.
            child<QPushButton>(*dialog, ok ? "BBtnOk" : "BBtnCancel").click();
        });
        timer_.start();
    }
    // Read by the test after the dialog closes to prove the hook ran exactly once.
    int shown = 0;

private:
    std::function<void(ReservationDialog&)> act_;
    // Owned by the hook, so destroying a hook whose dialog never came also stops its polling.
    QTimer timer_;
};

// Builds an emulated recorder of `family` whose model is looked up by name in the shipped
// definitions. The same name is used by entry(), so the application and the emulator agree on the
// page family.
std::unique_ptr<RecorderSim> startSim(RecorderFamily family) {
    RecorderModels models;
    models.load(DefinitionsFile(TAVIMORA_SHIPPED_DATA));
    RecorderSimConfig config;
    config.model =
        models.item(models.indexOfName(family == RecorderFamily::Frame ? "RD-XS40" : "RD-XD91"));
    config.family = family;
    RecorderState state = defaultRecorderState();
    // One seeded reservation means every count starts at 1: an entry is checked as 2, a second
    // entry as 3, and a cancel as still 1.
    addSeededReservation(family, state, seed("朝ドラ", 8, "1"));
    // The config takes ownership of the initial state; the simulator is built from the moved
    // config.
    config.initial = std::make_unique<RecorderState>(std::move(state));
    return std::make_unique<RecorderSim>(std::move(config));
}

// Builds the recorder line for writeConfig, pointing at this process on the emulator's port with
// password use switched off.
std::string entry(RecorderFamily family, int port) {
    return std::string("Name=RD1,Host=http://127.0.0.1,MatineCode=") +
           (family == RecorderFamily::Frame ? "RD-XS40" : "RD-XD91") +
           ",Port=" + std::to_string(port) + ",EnablePassword=0,User=TOSHIBA";
}

// The channel "ＴＢＳ" (the recorder's 6: channel option "6", or the terrestrial analogue
// list's fourth entry, list index 10, of the script pages), "ドラマ" mapped to the
// recorder's drama genre, and a preset linked to it.
void configure(Configuration& config) {
    Channel& tbs = config.channels.add();
    tbs.name = J("ＴＢＳ");
    tbs.visible = 1;
    ChannelLine& line = config.recorders.item(0).channels.add();
    line.name = tbs.name;
    // Posted as-is on the frame pages, where the entry below checks channel "6".
    line.line = 6;
    line.lineXd = 10;
    GenreMapping& genre = config.genres.add();
    genre.guideGenreText = J("ドラマ");
    // Must equal the preset's linkGenre (2) below, so a programme whose genre text is "ドラマ"
    // selects "ドラマ用" rather than the first preset.
    genre.recorderGenre = 2;
    // Makes sure "標準" is preset 0 and the linked preset comes after it; the change step picks
    // index 0 to switch back to "標準".
    if (config.presets->count() == 0) config.presets->add();
    config.presets->items(0).name = J("標準");
    Reservation& drama = config.presets->add();
    drama.name = J("ドラマ用");
    // With linking on, an entry for a drama programme takes this preset's rate, audio and medium
    // without asking.
    drama.linkEnabled = true;
    drama.linkGenre = 2;
    drama.rate = 8;    // "MN2.0"
    drama.audio = 2;   // "L-PCM"
    drama.medium = 1;  // "DVD"
}

// Adds a programme that runs from hour:00 to hour:54 of `day` to the shared guide and returns the
// guide's stored item. Its address is what the list view holds as row data, and its `reserved`
// flag is read later. Title "ドラマ" with episode 5 is posted as "ドラマ #5".
Programme& addProgramme(const char* title, const QDate& day, int hour, int episode) {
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

// Returns a pointer into `list`, so the vector must outlive the pointer. That is why the tests
// copy sim->reservations() into a local before looking up fields.
const RecorderReservation* titled(const std::vector<RecorderReservation>& list,
                                  const SjisString& title) {
    for (const RecorderReservation& r : list)
        if (r.field("title_name") == title) return &r;
    return nullptr;
}

// First index whose title matches, or -1 when no item does.
int indexOfTitle(const ReservationList& list, const SjisString& title) {
    for (int i = 0; i < list.count(); ++i)
        if (list.items(i).title == title) return i;
    return -1;
}

}  // namespace

class ReserveTest : public QObject {
    Q_OBJECT
private slots:
    // Both rows run the same scenario, once against each page family of the emulator.
    void reserveAndChange_data() {
        QTest::addColumn<RecorderFamily>("family");
        QTest::newRow("frame pages") << RecorderFamily::Frame;
        QTest::newRow("script pages") << RecorderFamily::Script;
    }
    // Three steps on one recorder in order: an entry with no dialog, an entry through the dialog,
    // then a change of the first entry. Before each later step the test waits until the runner is
    // idle and its read list holds the previous result.
    void reserveAndChange() {
        QFETCH(RecorderFamily, family);
        const bool frame = family == RecorderFamily::Frame;
        // Started first so its port can go into the written configuration.
        auto sim = startSim(family);
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {entry(family, sim->port())});
        QtSeams seams;
        ProgressWindow proc;
        ReservationDialog dialog;
        SimpleWindow form(seams.make(data.folder()), {});
        form.setProgressForm(&proc);
        form.setReservationDialog(&dialog);
        // Edits the shared configuration in memory after the window was built from the written
        // file; only the recorder line comes from the file.
        configure(*shared().config);
        // Tomorrow, so the 21:00 slot lies in the future whatever the time of day.
        const QDate day = QDate::currentDate().addDays(1);
        Programme& drama = addProgramme("ドラマ", day, 21, 5);
        // A second programme a day later. It must stay unreserved after the first entry, which
        // shows that marking is per programme.
        Programme& later = addProgramme("ドラマ", day.addDays(1), 22, 6);
        form.show();

        QPushButton& enter = child<QPushButton>(form, "BtnEnter");
        // BtnEnter is enabled only after the first list read has ended.
        QTRY_VERIFY_WITH_TIMEOUT(enter.isEnabled(), kTimeoutMs);
        VirtualListView& list = form.programmeList().listView();
        QTRY_VERIFY_WITH_TIMEOUT(list.indexOfData(&drama) >= 0, kTimeoutMs);

        // Known channel, no asking: straight to the recorder with the linked preset.
        list.setItemIndex(list.indexOfData(&drama));
        enter.click();
        const SjisString title = J("ドラマ #5");
        // 2 = the seeded reservation plus this entry.
        QTRY_COMPARE_WITH_TIMEOUT(sim->reservations().size(), 2u, kTimeoutMs);
        const std::vector<RecorderReservation> afterEntry = sim->reservations();
        const RecorderReservation* posted = titled(afterEntry, title);
        QVERIFY(posted);
        Reservation expected;
        // Built only to get the date in the recorder form's text format.
        expected.dateTimeStart.setFields(day.year(), day.month(), day.day(), 21, 0);
        QCOMPARE(posted->field("date"), expected.formDateText());
        QCOMPARE(posted->field("start_hour"), SjisString("21"));
        QCOMPARE(posted->field("start_minute"), SjisString("0"));
        QCOMPARE(posted->field("end_hour"), SjisString("21"));
        QCOMPARE(posted->field("end_minute"), SjisString("54"));
        // Preset audio 2 posts amode "3", and dialog audio index 1 later posts "2", so amode is
        // one above the audio index; medium 1 posts disc "1".
        QCOMPARE(posted->field("amode"), SjisString("3"));
        QCOMPARE(posted->field("disc"), SjisString("1"));
        QCOMPARE(fromSjis(posted->field("detail")), u("第５話のあらすじ"));
        if (frame) {
            // The frame form posts the channel line (6) directly and a rate value for the preset's
            // rate 8.
            QCOMPARE(posted->field("channel"), SjisString("6"));
            QCOMPARE(posted->field("vrate"), SjisString("2000"));
        } else {
            // The script form posts the channel as three fields, derived from lineXd 10, instead
            // of one channel value.
            QCOMPARE(posted->field("broadcast"), SjisString("1"));
            QCOMPARE(posted->field("channel_list"), SjisString("3"));
            QCOMPARE(posted->field("channel_no"), SjisString("6"));
        }
        // askPerReservation is not set yet, so the known channel lets the entry go straight
        // through.
        QCOMPARE(dialog.isVisible(), false);
        QVERIFY(seams.messages.shown.empty());
        // The list read after the entry marks the programme reserved.
        RecorderRunners& runners = *shared().recorderRunners;
        // The reserved mark comes from the list read after the entry, so that read must contain
        // the title first.
        QTRY_VERIFY_WITH_TIMEOUT(indexOfTitle(runners.items(0).items, title) >= 0, kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(drama.reserved, kTimeoutMs);
        QVERIFY(!later.reserved);

        // Asking for every reservation: the dialog, with the linked preset chosen.
        shared().config->askPerReservation = 1;
        QString okCaption, presetShown;
        // Built before the activation, so its timer is already polling when the modal dialog
        // opens.
        DialogHook accept([&](ReservationDialog& d) {
            okCaption = child<QPushButton>(d, "BBtnOk").text();
            presetShown = child<QComboBox>(d, "CBoxRateList").currentText();
            child<QComboBox>(d, "CBoxAudio").setCurrentIndex(1);  // "M2"
        });
        // Waits for the read that follows the first entry to end before starting the next job.
        QTRY_VERIFY_WITH_TIMEOUT(runners.items(0).jobKind == kJobIdle, kTimeoutMs);
        list.setItemIndex(list.indexOfData(&later));
        // Drives the entry through the programme list's activation signal instead of BtnEnter.
        emit form.programmeList().programmeActivated(&later);
        // Already 1 when emit returns: the dialog ran modally inside the slot and was accepted
        // there.
        QCOMPARE(accept.shown, 1);
        QCOMPARE(okCaption, u("実行"));
        QCOMPARE(presetShown, u("ドラマ用"));
        QTRY_COMPARE_WITH_TIMEOUT(sim->reservations().size(), 3u, kTimeoutMs);
        const std::vector<RecorderReservation> afterAsking = sim->reservations();
        const RecorderReservation* asked = titled(afterAsking, J("ドラマ #6"));
        QVERIFY(asked);
        // "2" comes from the dialog's audio choice (index 1), not from the preset's audio 2, which
        // would post "3".
        QCOMPARE(asked->field("amode"), SjisString("2"));
        QCOMPARE(asked->field("start_hour"), SjisString("22"));

        // Change: title, ten minutes later, the other preset.
        QTRY_VERIFY_WITH_TIMEOUT(indexOfTitle(runners.items(0).items, J("ドラマ #6")) >= 0,
                                 kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(runners.items(0).jobKind == kJobIdle, kTimeoutMs);
        const int index = indexOfTitle(runners.items(0).items, title);
        QVERIFY(index >= 0);
        bool recorderHidden = false;
        DialogHook change([&](ReservationDialog& d) {
            // In change mode the recorder choice is hidden, because the change stays on the
            // recorder that holds the reservation.
            recorderHidden = !child<QWidget>(d, "PanelRdList").isVisible();
            child<QLineEdit>(d, "EditTitle").setText(u("ドラマ 改"));
            // Per the assertions below, this moves the start from 21:00 to 21:10 and leaves the
            // end at 21:54.
            child<QPushButton>(d, "BtnStart3").click();
            child<QComboBox>(d, "CBoxRateList").setCurrentIndex(0);  // "標準"
        });
        // Starts a detail read of that reservation. The change dialog opens only when the read
        // completes, hence the QTRY on `shown` instead of a direct compare.
        QVERIFY(runners.readDetail(0, index));
        QTRY_COMPARE_WITH_TIMEOUT(change.shown, 1, kTimeoutMs);
        QVERIFY(recorderHidden);
        // titled() on a temporary is used only for its null check here, never dereferenced.
        QTRY_VERIFY_WITH_TIMEOUT(titled(sim->reservations(), J("ドラマ 改")), kTimeoutMs);
        const std::vector<RecorderReservation> held = sim->reservations();
        // Still 3: a change replaces the reservation, and the old title is gone.
        QCOMPARE(held.size(), 3u);
        QVERIFY(!titled(held, title));
        const RecorderReservation* changed = titled(held, J("ドラマ 改"));
        QCOMPARE(changed->field("start_hour"), SjisString("21"));
        QCOMPARE(changed->field("start_minute"), SjisString("10"));
        QCOMPARE(changed->field("end_minute"), SjisString("54"));
        QCOMPARE(changed->field("amode"), SjisString("1"));  // the first preset's "M1"
        QCOMPARE(changed->field("disc"), SjisString("0"));   // and "HDD"
        // The frame form posts a rate again, now from preset 0; the script form has no vrate
        // field.
        if (frame) QCOMPARE(changed->field("vrate"), SjisString("1"));
        QVERIFY(seams.messages.shown.empty());
    }

    // A detail read that completes while a new-entry dialog is modal must not take that dialog
    // over. Its change dialog must wait and open after the first dialog closes.
    void changeWaitsForTheOpenDialog() {
        auto sim = startSim(RecorderFamily::Frame);
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {entry(RecorderFamily::Frame, sim->port())});
        QtSeams seams;
        ProgressWindow proc;
        ReservationDialog dialog;
        SimpleWindow form(seams.make(data.folder()), {});
        form.setProgressForm(&proc);
        form.setReservationDialog(&dialog);
        configure(*shared().config);
        // With the channel known, this setting alone makes reserveProgramme open the dialog.
        shared().config->askPerReservation = 1;
        Programme& drama = addProgramme("ドラマ", QDate::currentDate().addDays(1), 21, 5);
        form.show();
        RecorderRunners& runners = *shared().recorderRunners;
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(form, "BtnEnter").isEnabled(), kTimeoutMs);
        // readDetail inside the hook is asserted to succeed, so the runner has to be idle before
        // the dialog opens.
        QTRY_VERIFY_WITH_TIMEOUT(runners.items(0).jobKind == kJobIdle, kTimeoutMs);

        // While the new reservation's dialog is open, the seeded one's detail arrives; its
        // change dialog follows once the first one is closed.
        std::unique_ptr<DialogHook> second;
        int modeSeen = -1;
        DialogHook first([&](ReservationDialog& d) {
            // Index 0 is the seeded reservation, the only one on the recorder at this point.
            QVERIFY(runners.readDetail(0, 0));
            // This QTRY spins the event loop inside the modal dialog, which lets the read complete
            // while the dialog stays open.
            QTRY_VERIFY_WITH_TIMEOUT(
                runners.items(0).items.items(0).hasDetail && runners.items(0).jobKind == kJobIdle,
                kTimeoutMs);
            // Gives the pending change request time to reach the window; the open dialog must
            // still be in NewMode.
            QTest::qWait(100);  // the change request has come and waits
            QCOMPARE(d.mode(), int(ReservationEditor::NewMode));
            // Captures the test's locals by reference; the hook lives in `second` until the test
            // ends.
            second = std::make_unique<DialogHook>([&](ReservationDialog& again) {
                modeSeen = again.mode();
                child<QLineEdit>(again, "EditTitle").setText(u("朝ドラ 改"));
            });
        });
        // Blocks until the first dialog is accepted, then returns true.
        QVERIFY(form.reserveProgramme(drama, 0));
        QCOMPARE(first.shown, 1);
        QTRY_VERIFY_WITH_TIMEOUT(second && second->shown == 1, kTimeoutMs);
        QCOMPARE(modeSeen, int(ReservationEditor::ChangeMode));
        QTRY_VERIFY_WITH_TIMEOUT(titled(sim->reservations(), J("朝ドラ 改")) &&
                                     titled(sim->reservations(), J("ドラマ #5")),
                                 kTimeoutMs);
        // 2 = the renamed seeded reservation plus the new one; the change added nothing.
        QCOMPARE(sim->reservations().size(), 2u);
        QVERIFY(seams.messages.shown.empty());
    }

    // With no channel line for the programme's channel, the entry informs the user and opens the
    // dialog. Cancelling it posts nothing, and a second request while it is open is refused.
    void unknownChannelAsksAndCancelStops() {
        auto sim = startSim(RecorderFamily::Frame);
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {entry(RecorderFamily::Frame, sim->port())});
        QtSeams seams;
        ProgressWindow proc;
        ReservationDialog dialog;
        SimpleWindow form(seams.make(data.folder()), {});
        form.setProgressForm(&proc);
        form.setReservationDialog(&dialog);
        configure(*shared().config);
        // Removes every channel line, so no recorder channel is known for "ＴＢＳ".
        shared().config->recorders.item(0).channels.clear();  // no line for "ＴＢＳ"
        Programme& drama = addProgramme("ドラマ", QDate::currentDate().addDays(1), 21, 5);
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(form, "BtnEnter").isEnabled(), kTimeoutMs);

        Programme& other = addProgramme("ニュース", QDate::currentDate().addDays(2), 19, 0);
        // Starts true, so the later check proves the nested reserveProgramme returned false.
        bool second = true;
        SjisString editedTitle;
        DialogHook cancel(
            [&](ReservationDialog& d) {
                // Called while the first dialog is still modal.
                second = form.reserveProgramme(other, 0);
                // Captures the title the dialog was filled with before Cancel is pressed.
                editedTitle = d.reservation().title;
            },
            false);
        // False because the dialog was cancelled.
        QVERIFY(!form.reserveProgramme(drama, 0));
        QCOMPARE(cancel.shown, 1);
        QVERIFY(!second);  // the open dialog is not taken over
        QCOMPARE(fromSjis(editedTitle), u("ドラマ #5"));
        QVERIFY(seams.messages.has(MsgKind::Information,
                                   J("チャンネル番号が不明です。設定してください")));
        // Leaves time for any late post to arrive before confirming the recorder still holds only
        // the seeded reservation.
        QTest::qWait(300);
        QCOMPARE(sim->reservations().size(), 1u);
    }
};

QTEST_MAIN(ReserveTest)
#include "reserve_test.moc"
