// The reservation editor and dialog: controls adapted to the model's flags, the preset
// mode, the date-time rows and their buttons, channels of both recorder families, the
// overlap warning with what is in the way and the other airings, and the dialog's
// recorder and preset choosers.

#include "views/reservation_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "app_fixture.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "recorder/frame_pages.h"
#include "records/genres.h"
#include "records/programme.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "records/reservation.h"
#include "records/settings_file.h"
#include "ui/qt_text.h"
#include "widget_support.h"

namespace {

// Collects every entry text of a combo box in order, so a whole list can be checked in one
// QCOMPARE; an empty combo gives an empty list.
QStringList items(const QComboBox& combo) {
    QStringList list;
    for (int i = 0; i < combo.count(); ++i) list << combo.itemText(i);
    return list;
}

// Builds a bare model for the editor: netNavi picks the page family (the tests treat 3 as script
// pages), encoders the encoder count, and rateRow the rate list offered. The one bool turns all
// five option flags on or off together, so each row of adaptsToTheModel checks all ten option
// controls against a single value.
RecorderModel model(int netNavi, int encoders, bool flags, int rateRow = 0) {
    RecorderModel m;
    m.name = "RD";
    m.netNaviVersion = netNavi;
    m.encoderMax = encoders;
    m.rateRow = rateRow;
    m.folder = m.aspect = m.dvdChapter = m.audioAutoChapter = m.audioLine = flags ? 1 : 0;
    return m;
}

// Puts both ends on one December 2026 day with mode 0, the one-day mode that shows as a dated
// line. A stop hour below the start hour is left as given, as in the past-midnight case.
void setTimes(Reservation& r, int day, int h1, int m1, int h2, int m2) {
    r.dateTimeStart.setMode(0);
    r.dateTimeStop.setMode(0);
    r.dateTimeStart.setFields(2026, 12, day, h1, m1);
    r.dateTimeStop.setFields(2026, 12, day, h2, m2);
}

// Frame-page option lists: two folders, three genres, three channels.
void frameLists(ReservationList& lists) {
    // The folder texts equal the values, so the combo shows exactly the names a reservation's
    // folder is matched against.
    lists.folderValues = {J("ルート"), J("ドラマ")};
    lists.folderTexts = lists.folderValues;
    // Values apart from positions: a reservation keeps the position, the form posts the value.
    lists.genreValues = {"10", "11", "12"};
    lists.genreTexts = {J("映画"), J("音楽"), J("ドラマ")};
    // Channel "6" sits at position 1, which is why a channel line numbered 6 shows as "TBS" below.
    // "SP100" at position 2 is the value posted when that entry is picked.
    lists.channelValues = {"1", "6", "SP100"};
    lists.channelTexts = {J("NHK総合"), J("TBS"), J("スカパー 100")};
    // All three tags are 0; only the script lists below spread channels over several tags.
    lists.channelTags = {0, 0, 0};
}

// Script-page option lists: four media, then terrestrial analogue and BS digital lists.
void scriptLists(ReservationList& lists) {
    // Positions in the full list matter: media take 0 to 3, analogue channels 4 and 5, BS digital
    // 6 to 8. The channel values expected in scriptChannels end with these positions.
    const std::pair<const char*, int> entries[] = {{"1", 0},   {"2", 0},   {"3", 0},
                                                   {"4", 0},   {"1", 1},   {"6", 1},
                                                   {"101", 4}, {"102", 4}, {"103", 4}};
    // Each entry pushes its value, a "ch"-prefixed text and its tag together, so the three vectors
    // stay the same length.
    for (const auto& [value, tag] : entries) {
        lists.channelValues.push_back(value);
        lists.channelTexts.push_back(std::string("ch") + value);
        lists.channelTags.push_back(tag);
    }
    // A single genre, so the genre combo still has something to show on script pages.
    lists.genreValues = {"0"};
    lists.genreTexts = {J("映画")};
}

}  // namespace

// Each private slot is one test case. A slot ending in _data supplies rows for the slot of the
// same name, which reads them back with QFETCH.
class ReservationDialogTest : public QObject {
    Q_OBJECT
private slots:
    void adaptsToTheModel_data() {
        QTest::addColumn<int>("netNavi");
        QTest::addColumn<int>("encoders");
        QTest::addColumn<bool>("flags");
        QTest::addColumn<int>("rateRow");
        QTest::addColumn<QStringList>("encoderNames");
        QTest::addColumn<int>("rates");
        QTest::addColumn<QString>("fourthRate");
        // Each row pairs page family and encoder count with the expected encoder list and rate
        // list. rateRow 0 gives 41 rates with "MN 1.4" fourth, rateRow 1 gives 42 with "MN 1.0"
        // fourth, and both end on "MN 9.2".
        QTest::newRow("frame, plain")
            << 1 << 1 << false << 0 << QStringList{"R1"} << 41 << u("MN 1.4");
        QTest::newRow("frame, every option, two encoders")
            << 2 << 2 << true << 1 << QStringList{"R1", "R2"} << 42 << u("MN 1.0");
        QTest::newRow("script, one encoder")
            << 3 << 1 << true << 1 << QStringList{"TS", "R1", "R2"} << 42 << u("MN 1.0");
        QTest::newRow("script, two encoders")
            << 3 << 2 << false << 0 << QStringList{"TS", "R1"} << 41 << u("MN 1.4");
    }
    void adaptsToTheModel() {
        QFETCH(int, netNavi);
        QFETCH(int, encoders);
        QFETCH(bool, flags);
        QFETCH(int, rateRow);
        QFETCH(QStringList, encoderNames);
        QFETCH(int, rates);
        QFETCH(QString, fourthRate);
        // setModel, setReservation, then loadControls is the order used throughout; loadControls
        // is what fills the controls from the reservation.
        ReservationEditor editor;
        editor.setModel(model(netNavi, encoders, flags, rateRow));
        Reservation r;
        editor.setReservation(&r);
        editor.loadControls();
        // Each option box and its label are enabled exactly when the model's flags are on; the
        // name passed to QVERIFY2 tells which control failed.
        for (const char* name :
             {"CBoxAspect", "LabelAspect", "CBoxDvdChapter", "LabelDvdChapter", "CBoxChapAA",
              "LabelCapAA", "CBoxAudioLine", "LabelAudioLine", "CBoxFolder", "LabelFolder"})
            QVERIFY2(child<QWidget>(editor, name).isEnabled() == flags, name);
        // The channel-media combo and the script panel appear only when netNavi is above 2, which
        // here means only in the script rows.
        QCOMPARE(child<QComboBox>(editor, "CBoxChMedia").isEnabled(), netNavi > 2);
        QCOMPARE(child<QWidget>(editor, "PanelXD91").isVisibleTo(&editor), netNavi > 2);
        QCOMPARE(items(child<QComboBox>(editor, "CBoxEncoder")), encoderNames);
        const QComboBox& rate = child<QComboBox>(editor, "CBoxRate");
        QCOMPARE(rate.count(), rates);
        QCOMPARE(rate.itemText(3), fourthRate);
        QCOMPARE(rate.itemText(rate.count() - 1), u("MN 9.2"));
    }

    // Stored codes and combo positions differ. Picking position 4 writes rate code 8 back, and an
    // encoder code selects by name ("R2" for code 1).
    void rateEncoderAndFallbacks() {
        ReservationEditor editor;
        editor.setModel(model(1, 2, false, 0));
        Reservation r;
        r.rate = 3;  // "MN1.0" is not offered by row 0: the first rate shows
        r.encoder = 1;
        r.priority = 7;  // beyond the list: nothing selected
        editor.setReservation(&r);
        editor.loadControls();
        QCOMPARE(child<QComboBox>(editor, "CBoxRate").currentIndex(), 0);
        QCOMPARE(child<QComboBox>(editor, "CBoxEncoder").currentText(), u("R2"));
        // A priority past the end of the list leaves the combo at -1 instead of clamping to the
        // last entry.
        QCOMPARE(child<QComboBox>(editor, "CBoxPriority").currentIndex(), -1);
        child<QComboBox>(editor, "CBoxRate").setCurrentIndex(4);  // "MN 2.0"
        QCOMPARE(r.rate, 8);
        child<QComboBox>(editor, "CBoxEncoder").setCurrentIndex(0);
        QCOMPARE(r.encoder, 0);

        // Reloading the same reservation against a one-encoder script model gives the list "TS",
        // "R1", "R2". Code 0 shows as "TS", and position 2 writes code 2.
        editor.setModel(model(3, 1, false, 1));
        r.encoder = 0;  // no script-page code 0: "TS"
        editor.loadControls();
        QCOMPARE(child<QComboBox>(editor, "CBoxEncoder").currentText(), u("TS"));
        child<QComboBox>(editor, "CBoxEncoder").setCurrentIndex(2);
        QCOMPARE(r.encoder, 2);
    }

    // In preset mode the editor hides the date, comment, folder and first config panels. It leaves
    // the genre, channel and folder combos empty even though lists were handed in, and writes only
    // the recording options, straight into the preset object.
    void presetModeEditsThePresetOnly() {
        ReservationEditor editor;
        editor.setMode(ReservationEditor::PresetMode);
        editor.setModel(model(2, 1, true, 1));
        ReservationList lists;
        frameLists(lists);
        editor.setRecorder(nullptr, &lists, 0);  // ignored in preset mode
        Reservation preset;
        preset.rate = 1;
        preset.medium = 1;
        editor.setReservation(&preset);
        QSignalSpy changed(&editor, &ReservationEditor::fieldChanged);
        QSignalSpy overlap(&editor, &ReservationEditor::overlapChanged);
        editor.loadControls();
        QVERIFY(changed.isEmpty());  // loading writes nothing
        for (const char* name : {"PanelConfig1", "PanelComment", "PanelDateTime", "PanelFolder"})
            QVERIFY2(!child<QWidget>(editor, name).isVisibleTo(&editor), name);
        QVERIFY(child<QWidget>(editor, "PanelConfig2").isVisibleTo(&editor));
        QCOMPARE(child<QComboBox>(editor, "CBoxJanru").count(), 0);
        QCOMPARE(child<QComboBox>(editor, "CBoxChannel").count(), 0);
        QCOMPARE(child<QComboBox>(editor, "CBoxFolder").count(), 0);
        // Rate 1 and medium 1 show as "LP2.0/2.2" and "DVD", so preset codes go through the combo
        // lists rather than being shown raw.
        QCOMPARE(child<QComboBox>(editor, "CBoxRate").currentText(), u("LP2.0/2.2"));
        QCOMPARE(child<QComboBox>(editor, "CBoxMedhia").currentText(), u("DVD"));

        child<QComboBox>(editor, "CBoxRate").setCurrentIndex(0);
        child<QComboBox>(editor, "CBoxAudio").setCurrentIndex(2);
        child<QComboBox>(editor, "CBoxDvdr").setCurrentIndex(1);
        child<QComboBox>(editor, "CBoxAspect").setCurrentIndex(1);
        child<QCheckBox>(editor, "ChkBoxSilentCut").setChecked(true);
        child<QCheckBox>(editor, "ChkBoxHighRateSaved").setChecked(true);
        QCOMPARE(preset.rate, 0);
        QCOMPARE(preset.audio, 2);
        QCOMPARE(preset.dvdCompatibility, 1);
        QCOMPARE(preset.aspect, 1);
        QVERIFY(preset.silentCut && preset.highRateSaved);
        // Six control changes give six fieldChanged signals, one per edit. overlapChanged stays
        // silent because preset mode does no overlap check.
        QCOMPARE(changed.count(), 6);
        QVERIFY(overlap.isEmpty());

        // Another preset in the same editor.
        Reservation second;
        // Loading a fresh object resets every control, so the silent-cut box checked for the first
        // preset does not carry over.
        second.audio = 1;
        editor.setReservation(&second);
        editor.loadControls();
        QCOMPARE(child<QComboBox>(editor, "CBoxAudio").currentText(), u("M2"));
        QVERIFY(!child<QCheckBox>(editor, "ChkBoxSilentCut").isChecked());
    }

    void dateTimeRows() {
        ReservationEditor editor;
        editor.setModel(model(1, 1, false));
        Reservation r;
        setTimes(r, 14, 21, 0, 22, 0);
        editor.setReservation(&r);
        int edited = 0;
        connect(&editor, &ReservationEditor::editedChanged, this,
                [&edited, &r](const Reservation& shown) { edited += &shown == &r; });
        editor.loadControls();
        // Dates render as yy/mm/dd with the weekday, and 14 December 2026 shows as a Monday.
        QCOMPARE(child<QLabel>(editor, "LabelStartDate").text(), u("26/12/14(月)"));
        QCOMPARE(child<QLabel>(editor, "LabelStartTime").text(), u("21:00"));
        QCOMPARE(child<QLabel>(editor, "LabelStopDate").text(), u("26/12/14(月)"));
        QPushButton& dayWeek = child<QPushButton>(editor, "BtnDayWeek");
        QCOMPARE(dayWeek.text(), u("毎週に切り替え"));
        QVERIFY(dayWeek.isEnabled());
        // The date-mode combo holds twelve modes, 0 to 11; setTimes uses mode 0.
        QCOMPARE(child<QComboBox>(editor, "CBoxDateMode").count(), 12);
        QVERIFY(edited > 0);

        // Ten minutes forward six times: the stop is pushed to a minute after the start.
        QPushButton& startForward = child<QPushButton>(editor, "BtnStart3");
        // Worked numbers: 21:00 plus six ten-minute steps is 22:00, which equals the old stop. The
        // stop is therefore pushed to 22:01, one minute after the start.
        for (int i = 0; i < 6; ++i) startForward.click();
        QCOMPARE(child<QLabel>(editor, "LabelStartTime").text(), u("22:00"));
        QCOMPARE(child<QLabel>(editor, "LabelStopTime").text(), u("22:01"));
        QCOMPARE(r.dateTimeStop.minuteOfDay(), 22 * 60 + 1);
        // The stop back below the start drags the start along.
        child<QPushButton>(editor, "BtnStop0").click();
        // BtnStop0 takes the stop back ten minutes, from 22:01 to 21:51. That is below the 22:00
        // start, so the start follows to 21:50, a minute before the stop.
        QCOMPARE(r.dateTimeStop.minuteOfDay(), 21 * 60 + 51);
        QCOMPARE(r.dateTimeStart.minuteOfDay(), 21 * 60 + 50);

        // Past midnight only the times of day count.
        setTimes(r, 14, 23, 30, 0, 30);
        editor.loadControls();
        // BtnStart2 moves the start one minute, from 23:30 to 23:31. Compared only by minute of
        // day, the 0:30 stop (30) is below 1411, so it is pushed to 23:32 although it lay on the
        // next day.
        child<QPushButton>(editor, "BtnStart2").click();
        QCOMPARE(r.dateTimeStart.minuteOfDay(), 23 * 60 + 31);
        QCOMPARE(r.dateTimeStop.minuteOfDay(), 23 * 60 + 32);

        // Weekly: the mode's name right-aligned, no stop date, the other caption.
        child<QComboBox>(editor, "CBoxDateMode").setCurrentIndex(1);
        // Changing the date-mode combo writes the mode straight into the reservation's start.
        QCOMPARE(r.dateTimeStart.mode, 1);
        // Right-aligned in twelve CP932 bytes.
        QCOMPARE(child<QLabel>(editor, "LabelStartDate").text(), u("  毎週日曜日"));
        QCOMPARE(child<QLabel>(editor, "LabelStopDate").text(), QString());
        QCOMPARE(dayWeek.text(), u("当日に切り替え"));
        // Modes 8 to 11 each disable the day/week toggle.
        for (int mode = 8; mode <= 11; ++mode) {
            child<QComboBox>(editor, "CBoxDateMode").setCurrentIndex(mode);
            QVERIFY(!dayWeek.isEnabled());
        }
        // Back to one day: the next Monday from "today".
        editor.setToday([] { return FieldDateTime(2026, 12, 16, 0, 0); });
        child<QComboBox>(editor, "CBoxDateMode").setCurrentIndex(2);
        // From mode 2 the toggle returns to one day. The first Monday after the 16th is the 21st,
        // which both the start and its label then show.
        dayWeek.click();
        QCOMPARE(r.dateTimeStart.mode, 0);
        QCOMPARE(r.dateTimeStart.day, 21);
        QCOMPARE(child<QLabel>(editor, "LabelStartDate").text(), u("26/12/21(月)"));
    }

    // On frame pages the reservation's channel link is matched by name to the recorder's channel
    // line, whose number 6 becomes the posted value.
    void frameChannelsGenresFolders() {
        ReservationEditor editor;
        editor.setModel(model(2, 1, true));
        ReservationList lists;
        frameLists(lists);
        AppFixture data;
        RecorderModels models;
        models.add().name = "RD";
        Recorder recorder(models);
        ChannelLine& line = recorder.channels.add();
        line.name = J("ＴＢＳ");
        line.line = 6;
        ChannelTable channels;
        Channel& tbs = channels.add();
        tbs.name = J("ＴＢＳ");
        editor.setRecorder(&recorder, &lists, 0);
        Reservation r;
        r.channelItem = &tbs;
        // Genre 2 is a position into the genre lists, so it shows "ドラマ".
        r.genre = 2;
        r.folder = J("なし");  // not on the recorder: the root folder
        editor.setReservation(&r);
        editor.loadControls();
        QCOMPARE(r.channelValue, SjisString("6"));
        QCOMPARE(child<QComboBox>(editor, "CBoxChannel").currentText(), u("TBS"));
        QCOMPARE(child<QComboBox>(editor, "CBoxJanru").currentText(), u("ドラマ"));
        QCOMPARE(child<QComboBox>(editor, "CBoxFolder").currentText(), u("ルート"));

        // Picking a channel by hand writes that entry's value and drops the link to the
        // channel-table entry.
        child<QComboBox>(editor, "CBoxChannel").setCurrentIndex(2);
        QCOMPARE(r.channelValue, SjisString("SP100"));
        QVERIFY(r.channelItem == nullptr);
        child<QComboBox>(editor, "CBoxFolder").setCurrentIndex(1);
        QCOMPARE(r.folder, J("ドラマ"));
        child<QComboBox>(editor, "CBoxJanru").setCurrentIndex(0);
        QCOMPARE(r.genre, 0);
        // The reservation keeps position 0, and genreFormValue maps it to "10", the value the form
        // posts.
        QCOMPARE(genreFormValue(r, lists), SjisString("10"));
        // Text edits reach the reservation at once, stored in its own encoding.
        child<QLineEdit>(editor, "EditTitle").setText(u("新しい題"));
        QCOMPARE(r.title, J("新しい題"));
    }

    // On script pages the test expects lineXd 7 to land on entry 7 of the full list, ch102, which
    // is in the BS digital list.
    void scriptChannels() {
        ReservationEditor editor;
        editor.setModel(model(3, 1, true, 1));
        ReservationList lists;
        scriptLists(lists);
        RecorderModels models;
        models.add().name = "RD";
        Recorder recorder(models);
        ChannelLine& line = recorder.channels.add();
        line.name = J("ＢＳ２");
        line.lineXd = 7;
        ChannelTable channels;
        Channel& bs2 = channels.add();
        bs2.name = J("ＢＳ２");
        editor.setRecorder(&recorder, &lists, 0);
        Reservation r;
        r.channelItem = &bs2;
        editor.setReservation(&r);
        editor.loadControls();
        QComboBox& media = child<QComboBox>(editor, "CBoxChMedia");
        QComboBox& channel = child<QComboBox>(editor, "CBoxChannel");
        QCOMPARE(items(media), (QStringList{u("地上アナログ"), u("地上デジタル"), u("BSデジタル  "),
                                            u("CS 110°    ")}));
        // BS digital is media 2 and ch102 is second in its list, giving "2,1,7": media position,
        // position within that media's list, position in the full list.
        QCOMPARE(media.currentIndex(), 2);
        QCOMPARE(items(channel), (QStringList{"ch101", "ch102", "ch103"}));
        QCOMPARE(channel.currentIndex(), 1);
        QCOMPARE(r.channelValue, SjisString("2,1,7"));

        // Changing media refills the channel combo and selects the first entry. ch1 is entry 0 of
        // the analogue list and entry 4 overall, hence "0,0,4"; ch6 then gives "0,1,5".
        media.setCurrentIndex(0);
        QCOMPARE(items(channel), (QStringList{"ch1", "ch6"}));
        QCOMPARE(r.channelValue, SjisString("0,0,4"));
        channel.setCurrentIndex(1);
        QCOMPARE(r.channelValue, SjisString("0,1,5"));
        QVERIFY(r.channelItem == nullptr);

        // Without a link the stored value chooses.
        editor.loadControls();
        // With the link gone, the stored "0,1,5" is read back into media 0 and ch6.
        QCOMPARE(media.currentIndex(), 0);
        QCOMPARE(channel.currentText(), u("ch6"));
        media.setCurrentIndex(1);  // no terrestrial digital list: nothing to choose
        QCOMPARE(channel.count(), 0);
    }

    // The working reservation, 21:00 to 21:54 on encoder 0, overlaps the news (20:30 to 21:30,
    // encoder 0) but not the film on encoder 1.
    void overlapWarningWhatIsInTheWayAndOtherAirings() {
        ReservationEditor editor;
        editor.setModel(model(2, 2, false));
        ReservationList list;
        frameLists(list);
        Reservation& news = list.add();
        news.title = J("ニュース");
        setTimes(news, 14, 20, 30, 21, 30);
        Reservation& film = list.add();
        film.title = J("映画");
        setTimes(film, 14, 21, 0, 23, 0);
        film.encoder = 1;  // another encoder: never in the way

        AppFixture data;
        SettingsFile save(data.folder());
        RecorderModels models;
        models.add().name = "RD";
        GenreMap genres;
        Configuration config(save, models, genres);
        config.channels.add().name = J("ＴＢＳ");
        ProgrammeList guide;
        // Each airing is a 54-minute "ドラマ" on channel 0 with an episode number; the editor
        // searches this guide for other airings.
        auto airing = [&guide](int day, int hour, int episode) {
            auto p = std::make_unique<Programme>();
            p->title = J("ドラマ");
            p->channel = 0;
            p->episodeNumber = episode;
            p->dateTimeStart.setFields(2026, 12, day, hour, 0);
            p->dateTimeStop.setFields(2026, 12, day, hour, 54);
            guide.add(std::move(p));
        };
        airing(14, 21, 5);  // the one edited
        airing(17, 1, 5);   // a rerun
        airing(21, 21, 6);  // the next episode
        editor.setRecorder(nullptr, &list, 0);
        // Today is fixed at noon on the 13th, before every airing added.
        editor.setGuide(&guide, &config, [] { return FieldDateTime(2026, 12, 13, 12, 0); });

        Reservation r;
        r.title = J("ドラマ #5");
        r.channelItem = &config.channels.item(0);
        setTimes(r, 14, 21, 0, 21, 54);
        editor.setReservation(&r);
        QSignalSpy overlap(&editor, &ReservationEditor::overlapChanged);
        editor.loadControls();
        QCOMPARE(child<QLabel>(editor, "LabelOverlap").text(), u("予約重複"));
        QVERIFY(!overlap.isEmpty());
        // overlapChanged carries a pointer to the reservation in the way, here the list's first
        // item.
        QCOMPARE(overlap.last().at(0).value<const Reservation*>(), &list.items(0));
        QCOMPARE(editor.overlapping(), std::vector<int>{0});
        QVERIFY(child<QWidget>(editor, "PanelOverlap").isVisibleTo(&editor));
        QCOMPARE(child<QLabel>(editor, "LabelInTheWayItem").text(),
                 u("  12/14(月) 20:30-21:30  R1  ニュース"));
        // Only the rerun on the 17th counts as another airing. The 14th is the slot being edited,
        // and the 21st is episode 6, not 5.
        QCOMPARE(editor.otherAirings().size(), 1u);
        QCOMPARE(editor.otherAirings()[0], &guide.item(1));
        // Shown again (as each opening of the dialog does), only the new lines show: the
        // old ones may outlive the rebuild until the dialog's loop ends.
        editor.loadControls();
        // Counts only widgets of that name visible within the editor, so hidden leftovers from the
        // earlier load are ignored.
        auto shown = [&editor](const char* name) {
            int count = 0;
            for (QWidget* w : editor.findChildren<QWidget*>(QString::fromLatin1(name)))
                count += w->isVisibleTo(&editor) ? 1 : 0;
            return count;
        };
        QCOMPARE(shown("LabelInTheWayItem"), 1);
        QCOMPARE(shown("BtnSwitchAiring"), 1);

        // Its button moves the reservation there; the warning goes.
        QPushButton* button = editor.findChild<QPushButton*>("BtnSwitchAiring");
        QVERIFY(button);
        // The button copies the rerun's times, 01:00 to 01:54 on the 17th (stop 114 minutes into
        // the day). That clears the warning and signals a null pointer.
        button->click();
        QCOMPARE(r.dateTimeStart.day, 17);
        QCOMPARE(r.dateTimeStart.hour, 1);
        QCOMPARE(r.dateTimeStop.minuteOfDay(), 60 + 54);
        QCOMPARE(child<QLabel>(editor, "LabelStartDate").text(), u("26/12/17(木)"));
        QCOMPARE(child<QLabel>(editor, "LabelOverlap").text(), QString());
        QVERIFY(!child<QWidget>(editor, "PanelOverlap").isVisibleTo(&editor));
        QCOMPARE(overlap.last().at(0).value<const Reservation*>(), nullptr);

        // The reservation changed is not in its own way; the other encoder is free.
        setTimes(r, 14, 21, 0, 21, 54);
        // Edit index 0 marks the news as the reservation being changed, so it is skipped in the
        // check; -1 means a new one and brings the warning back.
        editor.setEditIndex(0);
        editor.loadControls();
        QCOMPARE(child<QLabel>(editor, "LabelOverlap").text(), QString());
        editor.setEditIndex(-1);
        editor.loadControls();
        QCOMPARE(child<QLabel>(editor, "LabelOverlap").text(), u("予約重複"));
        // On encoder 1 the film, 21:00 to 23:00, is in the way instead of the news.
        child<QComboBox>(editor, "CBoxEncoder").setCurrentIndex(1);
        QCOMPARE(editor.overlapping(), std::vector<int>{1});
        QCOMPARE(overlap.last().at(0).value<const Reservation*>(), &list.items(1));
    }

    // The programme's channel on the recorder chosen: one without a channel for it leaves
    // the channel to the user, never with the channel the other recorder posts.
    void recorderWithoutTheChannel_data() {
        QTest::addColumn<int>("netNavi");
        QTest::addColumn<QString>("firstValue");
        QTest::addColumn<QString>("firstChannel");
        QTest::newRow("frame pages") << 1 << "6"
                                     << "TBS";
        QTest::newRow("script pages") << 3 << "2,1,7"
                                      << "ch102";
    }
    // Runs once per row: frame pages post "6" and script pages "2,1,7", both from the first
    // recorder's TBS line.
    void recorderWithoutTheChannel() {
        QFETCH(int, netNavi);
        QFETCH(QString, firstValue);
        QFETCH(QString, firstChannel);
        AppFixture data;
        SettingsFile save(data.folder());
        RecorderModels models;
        models.add() = model(netNavi, 1, false, 1);
        GenreMap genres;
        Configuration live(save, models, genres);
        Channel& tbs = live.channels.add();
        tbs.name = J("ＴＢＳ");
        Recorder& known = live.recorders.add();
        known.name = J("居間");
        ChannelLine& line = known.channels.add();
        line.name = tbs.name;
        line.line = 6;
        line.lineXd = 7;
        live.recorders.add().name = J("書斎");  // no channel for "ＴＢＳ"
        ReservationList lists;
        if (netNavi == 3)
            scriptLists(lists);
        else
            frameLists(lists);

        ReservationDialog dialog;
        // The dialog chooses recorders and channels from the configuration it takes; the list
        // source returns the same lists for every recorder here.
        dialog.takeConfiguration(live);
        dialog.setListSource([&](int) { return &lists; });
        // Mode, recorder, preset (-1 for none) and edit index (-1 for new) are all set before
        // show.
        dialog.setMode(ReservationEditor::NewMode);
        Reservation& r = dialog.reservation();
        setTimes(r, 14, 21, 0, 22, 0);
        r.channelItem = &tbs;
        dialog.selectRecorder(0);
        dialog.selectSettingsSet(-1);
        dialog.setEditIndex(-1);
        dialog.show();
        QComboBox& channel = child<QComboBox>(dialog, "CBoxChannel");
        QCOMPARE(fromSjis(r.channelValue), firstValue);
        QCOMPARE(channel.currentText(), firstChannel);

        // The second recorder has no line named "ＴＢＳ", so the value is emptied and no channel is
        // selected.
        child<QComboBox>(dialog, "CBoxRdList").setCurrentIndex(1);
        QCOMPARE(r.channelValue, SjisString());
        QCOMPARE(channel.currentIndex(), -1);
        // Back on the first recorder its channel is found again.
        child<QComboBox>(dialog, "CBoxRdList").setCurrentIndex(0);
        QCOMPARE(fromSjis(r.channelValue), firstValue);
        QCOMPARE(channel.currentText(), firstChannel);
        // reject closes the shown dialog so no window outlives the test row.
        dialog.reject();
    }

    void dialogChoosersAndModes() {
        AppFixture data;
        SettingsFile save(data.folder());
        RecorderModels models;
        RecorderModel& frame = models.add();
        frame = model(1, 1, false);
        frame.name = "RD-XS40";
        RecorderModel& script = models.add();
        script = model(3, 1, true, 1);
        script.name = "RD-XD91";
        GenreMap genres;
        Configuration live(save, models, genres);
        live.recorders.add().name = J("居間");
        Recorder& second = live.recorders.add();
        second.name = J("書斎");
        second.modelIndex = 1;
        // Makes sure preset 0 exists whatever the settings start with, so index 1 is the added
        // "ドラマ用".
        if (live.presets->count() == 0) live.presets->add();
        live.presets->items(0).name = J("標準");
        live.presets->items(0).rate = 1;
        Reservation& drama = live.presets->add();
        drama.name = J("ドラマ用");
        drama.rate = 8;
        drama.audio = 2;
        ReservationList frameList, scriptList;
        frameLists(frameList);
        scriptLists(scriptList);
        Reservation& busy = frameList.add();
        setTimes(busy, 14, 21, 0, 22, 0);

        ReservationDialog dialog;
        dialog.takeConfiguration(live);
        // Changed after takeConfiguration; the rate of 8 checked later shows the dialog still
        // holds what it took.
        live.presets->items(1).rate = 0;  // the dialog keeps its own copy
        // Recorder 0 gets the frame list holding the busy reservation, and recorder 1 the empty
        // script list.
        dialog.setListSource([&](int i) { return i == 0 ? &frameList : &scriptList; });
        dialog.setMode(ReservationEditor::NewMode);
        Reservation& r = dialog.reservation();
        setTimes(r, 14, 21, 30, 22, 30);
        dialog.selectRecorder(0);
        dialog.selectSettingsSet(1);
        dialog.setEditIndex(-1);
        dialog.setExtensionWarning(true);
        QSignalSpy overlap(&dialog, &ReservationDialog::overlapChanged);
        QSignalSpy ended(&dialog, &ReservationDialog::editingEnded);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), u("録画設定"));
        QCOMPARE(items(child<QComboBox>(dialog, "CBoxRdList")),
                 (QStringList{u("居間"), u("書斎")}));
        QCOMPARE(child<QComboBox>(dialog, "CBoxRdList").currentIndex(), 0);
        QCOMPARE(child<QComboBox>(dialog, "CBoxRateList").currentText(), u("ドラマ用"));
        QCOMPARE(child<QPushButton>(dialog, "BBtnOk").text(), u("実行"));
        QVERIFY(child<QWidget>(dialog, "PanelRdList").isVisible());
        QVERIFY(child<QWidget>(dialog, "PanelExtension").isVisible());
        QCOMPARE(child<QLabel>(dialog, "LabelExtension").text(),
                 u("野球により延長するおそれがあります。"));
        // The chosen preset's options are in the working reservation and on screen.
        QCOMPARE(r.rate, 8);
        QCOMPARE(r.audio, 2);
        // Rate code 8 is the "MN 2.0" entry on the frame model, the same pairing
        // rateEncoderAndFallbacks writes.
        QCOMPARE(child<QComboBox>(dialog, "CBoxRate").currentText(), u("MN 2.0"));
        // The new reservation, 21:30 to 22:30, overlaps busy, 21:00 to 22:00, on the first
        // recorder's list.
        QCOMPARE(child<QLabel>(dialog, "LabelOverlap").text(), u("予約重複"));
        QCOMPARE(overlap.last().at(0).value<const Reservation*>(), &frameList.items(0));

        // Another recorder: its model, its lists, its own reservations.
        child<QComboBox>(dialog, "CBoxRdList").setCurrentIndex(1);
        // Recorder 1 brings its script model and empty list, so the encoder shows "TS" and the
        // overlap clears.
        QCOMPARE(dialog.selectedRecorder(), 1);
        QCOMPARE(dialog.editor().recorderIndex(), 1);
        QVERIFY(child<QComboBox>(dialog, "CBoxChMedia").isEnabled());
        QVERIFY(child<QWidget>(dialog, "PanelXD91").isVisible());
        QCOMPARE(child<QComboBox>(dialog, "CBoxEncoder").currentText(), u("TS"));
        QCOMPARE(child<QLabel>(dialog, "LabelOverlap").text(), QString());
        QCOMPARE(overlap.last().at(0).value<const Reservation*>(), nullptr);
        // Choosing preset 0 applies its rate 1 to the working reservation.
        child<QComboBox>(dialog, "CBoxRateList").setCurrentIndex(0);
        QCOMPARE(r.rate, 1);

        // Rejecting ends the edit with exactly one null overlapChanged and one editingEnded.
        overlap.clear();
        dialog.reject();
        QCOMPARE(overlap.count(), 1);
        QCOMPARE(overlap.last().at(0).value<const Reservation*>(), nullptr);
        QCOMPARE(ended.count(), 1);

        // A change: no recorder chooser, the reservation itself is not in its way.
        dialog.setMode(ReservationEditor::ChangeMode);
        // assign copies busy into the working reservation. With edit index 0 that list entry is
        // the one being changed, so nothing is in the way.
        r.assign(busy);
        dialog.selectRecorder(0);
        dialog.selectSettingsSet(-1);
        dialog.setEditIndex(0);
        dialog.setExtensionWarning(false);
        dialog.show();
        QVERIFY(!child<QWidget>(dialog, "PanelRdList").isVisible());
        QVERIFY(!child<QWidget>(dialog, "PanelExtension").isVisible());
        // Preset -1 leaves the preset combo unselected and keeps the rate copied from busy.
        QCOMPARE(child<QComboBox>(dialog, "CBoxRateList").currentIndex(), -1);
        QCOMPARE(child<QLabel>(dialog, "LabelOverlap").text(), QString());
        QCOMPARE(r.rate, 0);  // no preset applied
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

// QTEST_MAIN supplies main, which creates the application and runs each test slot; the moc include
// compiles the meta-object code for the class in this file.
QTEST_MAIN(ReservationDialogTest)
#include "reservation_dialog_test.moc"
