// The settings window: what each kind of edit changes in the copy (and so in the change
// mask), the refusals that keep it open, and the recorder tab's channel note.

#include "setup/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QtTest>
#include <functional>

#include "app_seams.h"
#include "base/field_date_time.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/definitions_file.h"
#include "records/genres.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "records/reservation.h"
#include "records/settings_file.h"
#include "setup/channel_assignment.h"
#include "setup/channel_settings.h"
#include "setup/genre_assignment.h"
#include "setup/recorder_settings.h"
#include "sim/guide_sim.h"
#include "ui/qt_text.h"
#include "views/reservation_dialog.h"
#include "widget_support.h"

namespace {

// A live configuration with an area, two channels (one shown), one recorder whose lines
// follow the table, and one preset; the window edits a copy of it.
struct Rig {
    // Members are built in declaration order, so models_ and genres_ already exist when the
    // initializers of live and copy call models() and genreDefaults(), which load them from
    // definitions.
    Rig()
        : definitions(TAVIMORA_SHIPPED_DATA),
          save(data.folder()),
          live(save, models(), genreDefaults()),
          copy(save, models(), genreDefaults()) {
        kinds.load(definitions);
        // An area code and channels already present: tabsAndShow expects the window to open on the
        // recorder tab with this.
        live.addressCode = "0013";
        live.useTvAnalog = 1;
        for (const char* name : {"ＮＨＫ総合・東京", "テレビ東京"}) {
            Channel& channel = live.channels.add();
            channel.name = J(name);
            // Only the first channel is visible; the second starts hidden.
            channel.visible = name == std::string("ＮＨＫ総合・東京");
        }
        Recorder& recorder = live.recorders.add();
        recorder.name = "RD1";
        recorder.host = "http://192.168.0.5";
        recorder.port = 80;
        // Gives the recorder one channel entry per channel in the table.
        syncWithChannels(live.channels, recorder.channels);
        live.presets->items(0).name = J("標準");
        // Done last, so the copy holds every setting above and changes() reports 0 until the
        // window edits it.
        copy.assign(live);
    }
    // Loads once; the count check makes later calls reuse the loaded models.
    const RecorderModels& models() {
        if (models_.count() == 0) models_.load(definitions);
        return models_;
    }
    const GenreMap& genreDefaults() {
        if (genres_.count() == 0) genres_.loadDefaults(definitions);
        return genres_;
    }
    // Links for the window: no guide and no wizard, and recorderChannels stays empty unless a test
    // sets it to answer for a recorder.
    SettingsLinks links() {
        return {.models = models(),
                .kinds = kinds,
                .discovery = {dispatcher, now, sites},
                .messages = messages,
                .guide = nullptr,
                .recorderChannels = recorderChannels,
                .runWizard = {}};
    }
    // The window over the copy, shown as the opener shows it.
    std::unique_ptr<SettingsWindow> open() {
        auto form = std::make_unique<SettingsWindow>(copy, links());
        form->show();
        return form;
    }
    // The change mask the opener gets for what the window left in the copy.
    unsigned char changes() {
        copy.writeSections(live);
        return copy.changeMask;
    }

    AppFixture data;
    DefinitionsFile definitions;
    RecorderModels models_;
    GenreMap genres_;
    BroadcastKinds kinds;
    SettingsFile save;
    Configuration live;
    Configuration copy;
    QtDispatcher dispatcher;
    // A fixed clock for discovery.
    FieldDateTime now{2026, 12, 12, 21, 5};
    GuideSiteAddresses sites;  // nothing here is read from the sites
    TestMessageBox messages;
    std::function<const ReservationList*(const Recorder&)> recorderChannels;
};

}  // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void tabsAndShow() {
        Rig rig;
        auto form = rig.open();
        QCOMPARE(form->windowTitle(), u("設定"));
        QStringList captions;
        for (int i = 0; i < form->tabs().count(); ++i) captions << form->tabs().tabText(i);
        QCOMPARE(captions, (QStringList{u("基本設定"), u("チャンネル設定"), u("RDの設定"),
                                        u("画質・音質設定"), u("ジャンル設定")}));
        // An area and channels: the recorders come first.
        QCOMPARE(form->tabs().currentIndex(), int(SettingsWindow::RecorderTab));
        QCOMPARE(form->recorderPane().nameList().count(), 1);
        QCOMPARE(form->recorderPane().entry().hostEdit().text(), u("http://192.168.0.5"));
        QCOMPARE(form->recorderPane().assignments().rowCount(), 1);  // the one shown channel
        // The default days to read is shown as 3.
        QCOMPARE(form->readDaysCombo().currentText(), u("3"));
        QCOMPARE(form->presetPane().genreCombo().currentText(), u("すべてのジャンル"));
        QCOMPARE(form->genrePane().genreList().count(), rig.copy.genres.count());
        // An untouched copy yields an empty mask.
        QCOMPARE(rig.changes(), 0);
    }

    // The row index is the edit number the switch below acts on, so the order of cases must match
    // the case numbers: "preset medium" is thirteenth and so case 12.
    void changeMaskOfEachKindOfEdit_data() {
        QTest::addColumn<int>("edit");
        QTest::addColumn<int>("mask");
        // Showing a channel also gives the recorder a line for it.
        const std::pair<const char*, int> cases[] = {
            {"nothing", 0},
            {"ask per reservation", kConfigGeneral},
            {"days to read", kConfigGeneral},
            {"debug pages", kConfigGeneral},
            {"extension minutes", kConfigChannels},
            {"show a channel", kConfigChannels | kConfigRecorders},
            {"recorder name", kConfigRecorders},
            {"recorder port", kConfigRecorders},
            {"recorder added", kConfigRecorders},
            {"preset name", kConfigPresets},
            {"preset genre", kConfigPresets},
            {"genre assignment", kConfigGenres},
            {"preset medium", kConfigPresets},
        };
        int i = 0;
        for (const auto& [name, mask] : cases) QTest::newRow(name) << i++ << mask;
    }
    void changeMaskOfEachKindOfEdit() {
        QFETCH(int, edit);
        QFETCH(int, mask);
        Rig rig;
        auto form = rig.open();
        SettingsWindow& w = *form;
        switch (edit) {
            case 1:
                w.askPerReservationBox().click();
                break;
            case 2:
                w.readDaysCombo().setCurrentIndex(2);
                // setCurrentIndex alone does not emit activated, which is only emitted for user
                // choices, so the tests emit it to run the window's handler.
                emit w.readDaysCombo().activated(2);
                QCOMPARE(rig.copy.readDays, 5);
                break;
            case 3:
                w.debugBox().click();
                break;
            case 4:
                // Switching to the channel tab shows the channel page, where the extension slider
                // lives.
                w.tabs().setCurrentIndex(SettingsWindow::ChannelTab);
                QCOMPARE(w.channelPane().currentPage(), int(ChannelSettingsPane::ChannelPage));
                w.channelPane().extensionSlider().setValue(90);
                break;
            case 5:
                // Ticking the second channel also adds an assignment row for it, which is why this
                // edit sets the recorders bit as well.
                w.channelPane().channelList().item(1)->setCheckState(Qt::Checked);
                QCOMPARE(w.recorderPane().assignments().rowCount(), 2);
                break;
            case 6:
                w.recorderPane().entry().nameEdit().setText(QStringLiteral("RD2"));
                break;
            case 7:
                w.recorderPane().entry().portEdit().setText(QStringLiteral("8080"));
                break;
            case 8:
                // The new recorder is given an address so the save passes the address check.
                child<QPushButton>(w, "BtnAdd").click();
                w.recorderPane().entry().hostEdit().setText(QStringLiteral("192.168.0.6"));
                break;
            case 9:
                w.presetPane().nameEdit().setText(u("映画用"));
                break;
            case 10:
                // Combo index 3 stores linkGenre 2: the combo index runs one above the stored
                // genre.
                w.presetPane().genreCombo().setCurrentIndex(3);
                emit w.presetPane().genreCombo().activated(3);
                QCOMPARE(rig.copy.presets->items(0).linkGenre, 2);
                break;
            case 11:
                w.genrePane().genreList().setCurrentRow(0);
                // Activating entry 4 for the first genre line rewrites that line's bracketed
                // label.
                emit w.genrePane().assignCombo().activated(4);
                QVERIFY(w.genrePane().genreList().item(0)->text().startsWith(u("【スポーツ】")));
                break;
            case 12: {
                // The medium combo sits in the options editor and is found by its object name as
                // spelled.
                auto& medium = child<QComboBox>(w.presetPane().optionsEditor(), "CBoxMedhia");
                QVERIFY(medium.isVisibleTo(&w.presetPane()));
                medium.setCurrentIndex(1);
                emit medium.activated(1);
                QCOMPARE(int(rig.copy.presets->items(0).medium), 1);
                break;
            }
        }
        // Saving must accept without any message, and the mask must name exactly the kinds the
        // edit touched.
        child<QPushButton>(w, "BtnSave").click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(rig.messages.shown.empty());
        QCOMPARE(int(rig.changes()), mask);
    }

    void cancelChangesNothing() {
        Rig rig;
        auto form = rig.open();
        form->askPerReservationBox().click();
        child<QPushButton>(*form, "BtnCancel").click();
        QCOMPARE(form->result(), int(QDialog::Rejected));
        // The edit went only into the copy; cancel leaves the live configuration as it was.
        QCOMPARE(int(rig.live.askPerReservation), 0);
    }

    void badInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("refusal");  // empty: accepted
        QTest::addColumn<QString>("savedHost");
        QTest::addColumn<int>("savedPort");
        struct Row {
            const char* tag;
            const char* name;
            const char* host;
            const char* port;
            const char* refusal;  // empty: accepted
            const char* savedHost;
            int savedPort;
        };
        const Row rows[] = {
            {"address with the scheme", "RD1", "http://192.168.0.9", "80", "", "http://192.168.0.9",
             80},
            {"address without a scheme", "RD1", "  rd-xs40  ", "80", "", "http://rd-xs40", 80},
            {"address with a port", "RD1", "http://rd-xs40:8080/", "80", "", "http://rd-xs40",
             8080},
            {"address with https", "RD1", "HTTPS://rd-xs40", "80", "", "https://rd-xs40", 80},
            {"address with spaces", "RD1", "http://rd xs40", "80", "アドレスに空白は使えません。",
             "", 0},
            {"address with a full-width space", "RD1", "rd　xs40", "80",
             "アドレスに空白は使えません。", "", 0},
            {"another scheme", "RD1", "ftp://rd-xs40", "80", "「http://」で始めるか", "", 0},
            {"address with a path", "RD1", "http://rd-xs40/index.htm", "80",
             "ホスト名またはＩＰアドレスだけを入力してください。", "", 0},
            {"port in the address out of range", "RD1", "rd-xs40:70000", "80",
             "アドレスの後のポート番号が正しくありません。", "", 0},
            {"no address", "RD1", "http://", "80",
             "アクセス名またはＩＰアドレスを入力してください。", "", 0},
            {"port 0", "RD1", "rd-xs40", "0",
             "ポート番号は1から65535までの数字で入力してください。", "", 0},
            {"port above 65535", "RD1", "rd-xs40", "65536",
             "ポート番号は1から65535までの数字で入力してください。", "", 0},
            {"port not a number", "RD1", "rd-xs40", "http",
             "ポート番号は1から65535までの数字で入力してください。", "", 0},
            {"empty name", "  ", "rd-xs40", "80", "名称を入力してください。", "", 0},
        };
        for (const Row& r : rows)
            QTest::newRow(r.tag) << u(r.name) << u(r.host) << u(r.port) << u(r.refusal)
                                 << u(r.savedHost) << r.savedPort;
    }
    void badInput() {
        QFETCH(QString, name);
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, refusal);
        QFETCH(QString, savedHost);
        QFETCH(int, savedPort);
        Rig rig;
        auto form = rig.open();
        RecorderEntryPane& entry = form->recorderPane().entry();
        entry.nameEdit().setText(name);
        entry.hostEdit().setText(host);
        entry.portEdit().setText(port);
        // Leaves the recorder tab so the test can see the refusal bring the window back to it.
        form->tabs().setCurrentIndex(SettingsWindow::BasicTab);
        child<QPushButton>(*form, "BtnSave").click();
        if (refusal.isEmpty()) {
            QCOMPARE(form->result(), int(QDialog::Accepted));
            QVERIFY(rig.messages.shown.empty());
            QCOMPARE(fromSjis(rig.copy.recorders.item(0).host), savedHost);
            QCOMPARE(rig.copy.recorders.item(0).port, savedPort);
            return;
        }
        // A refusal keeps the window open and unaccepted, with exactly one warning.
        QVERIFY(form->isVisible());
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QCOMPARE(rig.messages.shown.size(), size_t(1));
        QCOMPARE(rig.messages.shown[0].kind, MsgKind::Warning);
        const QString text = fromSjis(rig.messages.shown[0].text);
        QVERIFY2(text.contains(refusal), qPrintable(text));
        // The window shows where: the recorder tab and page.
        QCOMPARE(form->tabs().currentIndex(), int(SettingsWindow::RecorderTab));
        QCOMPARE(entry.pages().currentIndex(), 0);
        // An address problem stays written under the address.
        const bool addressProblem = text.contains(u("アドレス")) || text.contains(u("アクセス名"));
        QCOMPARE(!entry.hostNote().isHidden(), addressProblem);
        if (addressProblem) QVERIFY(text.endsWith(entry.hostNote().text()));
        // Fixed, the same window saves.
        entry.nameEdit().setText(u("RD1"));
        entry.hostEdit().setText(u("rd-xs40"));
        entry.portEdit().setText(u("80"));
        child<QPushButton>(*form, "BtnSave").click();
        QCOMPARE(form->result(), int(QDialog::Accepted));
    }

    void secondRecorderIsNamedInTheRefusal() {
        Rig rig;
        // The second recorder has a space in its address, so the refusal names it and selects it
        // in the list.
        rig.copy.recorders.add().name = J("居間");  // port 80, default address
        rig.copy.recorders.item(1).host = "http://rd 2";
        auto form = rig.open();
        child<QPushButton>(*form, "BtnSave").click();
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QCOMPARE(fromSjis(rig.messages.shown.at(0).text),
                 u("RD「居間」の設定: アドレスに空白は使えません。"));
        QCOMPARE(form->recorderPane().selected(), 1);
        QCOMPARE(form->recorderPane().nameList().currentRow(), 1);
    }

    void noVisibleChannelIsRefused() {
        Rig rig;
        auto form = rig.open();
        // Unticking the only visible channel leaves none shown; the save is refused and the
        // channel tab is brought up.
        form->channelPane().channelList().item(0)->setCheckState(Qt::Unchecked);
        child<QPushButton>(*form, "BtnSave").click();
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QCOMPARE(fromSjis(rig.messages.shown.at(0).text),
                 u("表示チャンネルを必ず１件以上選択してください。"));
        QCOMPARE(form->tabs().currentIndex(), int(SettingsWindow::ChannelTab));
    }

    void securityOffEmptiesLogin() {
        Rig rig;
        rig.copy.recorders.item(0).enablePassword = 1;
        rig.copy.recorders.item(0).user = "TOSHIBA";
        rig.copy.recorders.item(0).password = "secret";
        auto form = rig.open();
        RecorderEntryPane& entry = form->recorderPane().entry();
        QVERIFY(entry.userEdit().isEnabled());
        // Turning security off disables the login fields and empties user and password in the copy
        // at once, not only on save.
        entry.securityBox().click();
        QVERIFY(!entry.userEdit().isEnabled());
        QVERIFY(rig.copy.recorders.item(0).user.empty());
        QVERIFY(rig.copy.recorders.item(0).password.empty());
    }

    void recorderListButtons() {
        Rig rig;
        for (const char* name : {"RD2", "RD3"}) rig.copy.recorders.add().name = name;
        auto form = rig.open();
        RecorderSettingsPane& pane = form->recorderPane();
        auto names = [&] {
            QStringList out;
            for (int i = 0; i < rig.copy.recorders.count(); ++i)
                out << fromSjis(rig.copy.recorders.item(i).name);
            return out;
        };
        pane.select(0);
        // Moving the first recorder up changes nothing.
        pane.moveUp();  // the first: nothing
        QCOMPARE(names(), (QStringList{u("RD1"), u("RD2"), u("RD3")}));
        pane.moveDown();
        // Moving down swaps with the next one and the selection follows the moved recorder.
        QCOMPARE(names(), (QStringList{u("RD2"), u("RD1"), u("RD3")}));
        QCOMPARE(pane.selected(), 1);
        pane.select(2);
        pane.moveDown();  // the last: nothing
        QCOMPARE(pane.selected(), 2);
        pane.select(0);
        // Deleting the first shows the new first: RD2 is gone and RD1 is selected and shown in the
        // entry.
        pane.deleteRecorder();  // the first: the new first is shown
        QCOMPARE(names(), (QStringList{u("RD1"), u("RD3")}));
        QCOMPARE(pane.selected(), 0);
        QCOMPARE(pane.entry().nameEdit().text(), u("RD1"));
    }

    // A channel hidden leaves the assignment list but keeps its line until the recorder is
    // loaded again, so showing it again (a slip of the mouse) finds its assignment.
    void hidingAChannelKeepsItsAssignment() {
        Rig rig;
        rig.copy.recorders.item(0).channels.item(0).line = 4;
        auto form = rig.open();
        ChannelAssignmentPanel& panel = form->recorderPane().assignments();
        QListWidget& list = form->channelPane().channelList();
        QCOMPARE(panel.rowCount(), 1);
        list.item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(panel.rowCount(), 0);
        // The hidden channel leaves the panel but the recorder still has its entry.
        QCOMPARE(rig.copy.recorders.item(0).channels.count(), 1);
        list.item(1)->setCheckState(Qt::Checked);
        QCOMPARE(panel.rowCount(), 1);
        QCOMPARE(panel.rowChannel(0).name, J("テレビ東京"));
        list.item(0)->setCheckState(Qt::Checked);
        QCOMPARE(panel.rowCount(), 2);
        QCOMPARE(panel.rowText(0), fromSjis(assignmentRowText(J("ＮＨＫ総合・東京"), "CH4")));
        QCOMPARE(rig.copy.recorders.item(0).channels.findByName(J("ＮＨＫ総合・東京"))->line, 4);
        // Loaded again, the recorder's lines are those of the shown channels.
        list.item(1)->setCheckState(Qt::Unchecked);
        // Selecting the recorder reloads it, which keeps only the lines of shown channels.
        form->recorderPane().select(0);
        QCOMPARE(rig.copy.recorders.item(0).channels.count(), 1);
        QCOMPARE(rig.copy.recorders.item(0).channels.item(0).line, 4);
    }

    // While the channels are being found again the table is empty or half filled: the
    // recorder tab must neither show rows of the channels gone nor fit a recorder's
    // assignments to that table, or going on with the channels of before finds them lost.
    void assignmentsOutliveAFailedRediscovery() {
        GuideSimOptions options;
        options.today = {2026, 12, 12, 0, 0, 0};
        // A simulated guide site with a fixed day stands in for the sites the channel search
        // reads.
        GuideSim sim(options);
        sim.start();
        Rig rig;
        rig.sites = sim.sites();
        rig.copy.channels.item(0).sourceNumber = 1;
        rig.copy.channels.item(1).sourceNumber = 12;
        rig.copy.recorders.item(0).channels.item(0).line = 4;
        rig.copy.recorders.add().name = "RD2";
        rig.copy.recorders.item(1).host = "http://192.168.0.6";
        auto form = rig.open();
        RecorderSettingsPane& recorders = form->recorderPane();
        QCOMPARE(recorders.assignments().rowCount(), 1);
        form->tabs().setCurrentIndex(SettingsWindow::ChannelTab);
        ChannelSettingsPane& channels = form->channelPane();
        channels.resetToAreaPage();
        // Going back to the area page starts reading the areas; the button to the channels is
        // enabled once that has happened, waited for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(channels.toChannelsButton().isEnabled(), 20000);
        // Dropped connections make the channel search fail, leaving the table empty and enabling
        // the button to go on.
        sim.setDropConnections(true);
        channels.toChannelsButton().click();
        QTRY_VERIFY_WITH_TIMEOUT(channels.goOnButton().isEnabled(), 20000);
        QCOMPARE(rig.copy.channels.count(), 0);

        form->tabs().setCurrentIndex(SettingsWindow::RecorderTab);
        QCOMPARE(recorders.assignments().rowCount(), 0);
        // Selecting the other recorder and back again must not fit the first recorder's lines to
        // the empty table.
        recorders.nameList().setCurrentRow(1);
        recorders.nameList().setCurrentRow(0);
        QCOMPARE(recorders.assignments().rowCount(), 0);

        channels.goOnButton().click();
        QCOMPARE(recorders.assignments().rowCount(), 1);
        QCOMPARE(recorders.assignments().rowText(0).trimmed(),
                 fromSjis(assignmentRowText(J("ＮＨＫ総合・東京"), "CH4")).trimmed());
        QCOMPARE(rig.copy.recorders.item(0).channels.count(), 1);
        QCOMPARE(rig.copy.recorders.item(0).channels.item(0).line, 4);
    }

    // A script-page recorder chooses its channels from the list it sent; when it never
    // answered the window says so and keeps what was assigned.
    void unreadRecorderChannelsAreNamed() {
        Rig rig;
        ReservationList read;
        read.channelTexts = {"BS101", J("ＮＨＫ総合")};
        read.channelTags = {4, 1};
        const ReservationList* answer = nullptr;
        // The stub answers with whatever answer points at; null stands for a recorder that never
        // sent its list.
        rig.recorderChannels = [&answer](const Recorder&) { return answer; };
        Recorder& recorder = rig.copy.recorders.item(0);
        recorder.modelIndex = rig.models().indexOfName("RD-XD91");
        recorder.channels.item(0).lineXd = 1;
        auto form = rig.open();
        RecorderSettingsPane& pane = form->recorderPane();
        QVERIFY(pane.assignments().scriptFamily());
        QVERIFY(!pane.channelNote().isHidden());
        QVERIFY(pane.channelNote().text().contains(
            u("RD「RD1」からチャンネル一覧を読み込めていません。")));
        // Saving without the list is accepted and keeps the line that was assigned.
        child<QPushButton>(*form, "BtnSave").click();
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(rig.copy.recorders.item(0).channels.item(0).lineXd, 1);

        answer = &read;
        // Once the recorder has answered, asking the pane again hides the note and offers one
        // choice per channel text sent.
        pane.channelsChanged();
        QVERIFY(pane.channelNote().isHidden());
        QCOMPARE(pane.assignments().choices().size(), size_t(2));
    }

    void presetList() {
        Rig rig;
        rig.copy.presets->items(0).linkGenre = 2;
        rig.copy.presets->items(0).linkStatus.mark(MarkFinal).value = true;
        auto form = rig.open();
        PresetSettingsPane& pane = form->presetPane();
        QCOMPARE(pane.genreCombo().currentText(), fromSjis(recorderGenreNames()[2]));
        // Thirteen attributes, indexed by mark, so MarkFinal's row shows its checked state from
        // the preset.
        QCOMPARE(pane.attributeList().count(), 13);
        QCOMPARE(pane.attributeList().item(MarkFinal)->text(), u("最終回"));
        QCOMPARE(pane.attributeList().item(MarkFinal)->checkState(), Qt::Checked);
        // A new preset is selected and starts with all genres.
        pane.addPreset();
        QCOMPARE(rig.copy.presets->count(), 2);
        QCOMPARE(pane.selected(), 1);
        QCOMPARE(pane.genreCombo().currentText(), u("すべてのジャンル"));
        pane.attributeList().item(MarkNews)->setCheckState(Qt::Checked);
        // Ticking an attribute writes through to the selected preset in the copy.
        QVERIFY(rig.copy.presets->items(1).linkStatus.mark(MarkNews).value);
        pane.deletePreset();
        QCOMPARE(rig.copy.presets->count(), 1);
        QCOMPARE(pane.selected(), 0);
        pane.deletePreset();
        // Deleting the last preset leaves no selection and disables the name field.
        QCOMPARE(pane.selected(), -1);
        QVERIFY(!pane.nameEdit().isEnabled());
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
