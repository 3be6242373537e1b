// What each main window does with accepted settings: a new channel table restarts guide
// reading (and, in the simple window, refills the channel box); the job runners are
// rebuilt from the recorder list whatever changed; the reservation views follow them.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "app/guide_window.h"
#include "app/simple_window.h"
#include "app_seams.h"
#include "guide/guide_cache.h"
#include "recorder/runners.h"
#include "records/list_columns.h"
#include "records/configuration.h"
#include "records/definitions_file.h"
#include "records/programme.h"
#include "records/recorder_models.h"
#include "records/settings_file.h"
#include "runtime/shared_objects.h"
#include "setup/channel_assignment.h"
#include "setup/recorder_settings.h"
#include "setup/settings_window.h"
#include "ui/qt_text.h"
#include "views/guide_pane.h"
#include "views/programme_grid.h"
#include "views/recorder_tab.h"
#include "widget_support.h"

namespace {

// A recorder nobody answers for: the runners exist, their reads fail in the background.
std::string quietRecorder(const char* name) { return recorderEntry(name, 9); }

// The live configuration as an accepted dialog leaves it: one more recorder and one more
// shown channel, whatever the mask says changed.
void changeLiveConfiguration() {
    // Edits the shared live configuration directly, before settingsAccepted hears the mask, so the
    // window has to read the live objects to rebuild its runners and views.
    Configuration& config = *shared().config;
    Recorder& added = config.recorders.add();
    added.name = "RD2";
    added.host = "http://127.0.0.1";
    added.port = 9;
    Channel& channel = config.channels.add();
    channel.name = J("テレビ東京");
    channel.visible = 1;
}

}  // namespace

class SettingsReactionsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a change mask with whether guide reading should start over; the rows that
    // expect a restart are the ones that include kConfigChannels (and the "everything" row).
    void reactions_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("guideRestarted");
        QTest::newRow("nothing") << 0 << false;
        QTest::newRow("general") << int(kConfigGeneral) << false;
        QTest::newRow("channels") << int(kConfigChannels) << true;
        QTest::newRow("recorders") << int(kConfigRecorders) << false;
        QTest::newRow("presets") << int(kConfigPresets) << false;
        QTest::newRow("genres") << int(kConfigGenres) << false;
        QTest::newRow("channels and recorders") << int(kConfigChannels | kConfigRecorders) << true;
        QTest::newRow("everything") << 31 << true;
    }

    void reactions() {
        QFETCH(int, mask);
        QFETCH(bool, guideRestarted);
        // Every mask is tried on both main window kinds, each with its own fixture, seams and
        // window.
        for (bool simple : {false, true}) {
            AppFixture data;
            data.copyShippedData();
            // One recorder that never answers and one visible channel.
            writeConfig(data, {quietRecorder("RD1")},
                        {"Name=ＮＨＫ総合・東京,ChannelTv=1,Visible=1,Mode=0,ChannelEx=1"});
            QtSeams seams;
            std::unique_ptr<MainWindowBase> form;
            if (simple)
                form = std::make_unique<SimpleWindow>(seams.make(data.folder()),
                                                      std::filesystem::path{});
            else
                form = std::make_unique<GuideWindow>(seams.make(data.folder()),
                                                     std::filesystem::path{});
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            RecorderRunners& runners = *shared().recorderRunners;
            // One runner per configured recorder at start.
            QCOMPARE(runners.count(), 1);
            // A programme put into the shared guide marks whether reading restarts: a restart
            // leaves the guide empty.
            shared().guide->addItem(std::make_unique<Programme>());
            QComboBox* channelBox = simple ? &child<QComboBox>(*form, "CBoxChannel") : nullptr;
            // Two entries with one visible channel; adding the second channel brings it to three,
            // but only when the table is reloaded.
            if (channelBox) QCOMPARE(channelBox->count(), 2);

            changeLiveConfiguration();
            form->settingsAccepted(static_cast<unsigned char>(mask));

            // Rebuilt and restarted whatever the mask.
            QCOMPARE(runners.count(), 2);
            // The rebuilt runners must have their timer running again.
            QVERIFY(runners.timerEnabled());
            // The reservation views follow: a page (or a tab after "すべて") per recorder.
            if (simple)
                QCOMPARE(static_cast<SimpleWindow&>(*form).recorderTabBar().tabBar().count(), 3);
            else
                QCOMPARE(static_cast<GuideWindow&>(*form).recorderTab().pageCount(), 2);
            // Guide reading starts over (an empty guide) only for a new channel table.
            QCOMPARE(shared().guide->count(), guideRestarted ? 0 : 1);
            if (channelBox) QCOMPARE(channelBox->count(), guideRestarted ? 3 : 2);
            // The grid gets a column for the new channel along with the new table.
            if (!simple)
                QCOMPARE(
                    static_cast<GuideWindow&>(*form).guidePane().programmeGrid().columns().count(),
                    guideRestarted ? 2 : 1);
            // Closed before the next iteration builds a fresh fixture and window.
            form->close();
        }
    }

    // The settings window asks the job runners for what a recorder listed: one that
    // never answered leaves a script-page recorder without channels to choose, and the
    // window says so instead of showing an empty choice.
    void recorderThatDoesNotAnswer() {
        // Port 9 gets no answer, and the model code makes this a script-page recorder, so the
        // settings window has no channel list to offer.
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {"Name=RD1,Host=http://127.0.0.1,MatineCode=RD-XD91,Port=9"},
                    {"Name=ＮＨＫ総合・東京,ChannelTv=1,Visible=1,Mode=0,ChannelEx=1"});
        QtSeams seams;
        SimpleWindow form(seams.make(data.folder()), {});
        form.show();
        RecorderRunners& runners = *shared().recorderRunners;
        QCOMPARE(runners.count(), 1);
        Configuration& live = *shared().config;
        // The working copy is made the same way the tests below make it: constructed over the live
        // save, models and genres, then assigned from the live configuration.
        Configuration copy(live.save(), live.models(), *shared().genres);
        copy.assign(live);
        bool seen = false;
        // Queued with zero delay, so it runs inside the modal loop of runSettingsWindow; it finds
        // the active modal widget, checks it and presses cancel, which makes runSettingsWindow
        // return false.
        QTimer::singleShot(0, this, [&] {
            auto* window = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget());
            QVERIFY(window);
            seen = true;
            QLabel& note = window->recorderPane().channelNote();
            QVERIFY(!note.isHidden());
            QVERIFY(note.text().contains(u("RD「RD1」からチャンネル一覧を読み込めていません。")));
            child<QPushButton>(*window, "BtnCancel").click();
        });
        QVERIFY(!runSettingsWindow(copy, &form));
        // A failed QVERIFY inside the lambda only leaves the lambda; seen staying false is what
        // makes the test fail when no settings window came up.
        QVERIFY(seen);
    }

    // One that answered: its channels are offered, without the note.
    void recorderThatAnswered() {
        // Starts a simulated script-family recorder of model RD-XD91 on its own port, with the
        // models loaded from the shipped definitions.
        RecorderModels models;
        models.load(DefinitionsFile(TAVIMORA_SHIPPED_DATA));
        RecorderSimConfig config;
        config.model = models.item(models.indexOfName("RD-XD91"));
        config.family = RecorderFamily::Script;
        RecorderSim sim(std::move(config));
        AppFixture data;
        data.copyShippedData();
        writeConfig(data,
                    {"Name=RD1,Host=http://127.0.0.1,MatineCode=RD-XD91,Port=" +
                     std::to_string(sim.port())},
                    {"Name=ＮＨＫ総合・東京,ChannelTv=1,Visible=1,Mode=0,ChannelEx=1"});
        QtSeams seams;
        SimpleWindow form(seams.make(data.folder()), {});
        form.show();
        RecorderRunners& runners = *shared().recorderRunners;
        // Waits up to 20 seconds for the runner's first successful read, because the settings
        // window takes the recorder's channels from what its runner holds.
        QTRY_VERIFY_WITH_TIMEOUT(runners.items(0).readOk, 20000);
        Configuration& live = *shared().config;
        Configuration copy(live.save(), live.models(), *shared().genres);
        copy.assign(live);
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto* window = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget());
            QVERIFY(window);
            seen = true;
            QVERIFY(window->recorderPane().channelNote().isHidden());
            // With a read list the assignment panel has channels to offer and the note stays
            // hidden.
            QVERIFY(!window->recorderPane().assignments().choices().empty());
            child<QPushButton>(*window, "BtnCancel").click();
        });
        QVERIFY(!runSettingsWindow(copy, &form));
        QVERIFY(seen);
    }

    // "環境オプション" and "設定" open the settings window in edit mode; what it accepts
    // reaches the live configuration and the window reacts to its mask.
    void menuItemAndButtonOpenTheSettings() {
        for (bool simple : {false, true}) {
            AppFixture data;
            data.copyShippedData();
            writeConfig(data, {quietRecorder("RD1")},
                        {"Name=ＮＨＫ総合・東京,ChannelTv=1,Visible=1,Mode=0,ChannelEx=1"});
            QtSeams seams;
            std::unique_ptr<MainWindowBase> form;
            if (simple)
                form = std::make_unique<SimpleWindow>(seams.make(data.folder()),
                                                      std::filesystem::path{});
            else
                form = std::make_unique<GuideWindow>(seams.make(data.folder()),
                                                     std::filesystem::path{});
            form->show();
            shared().guide->addItem(std::make_unique<Programme>());
            int asked = 0;
            // Replaces the settings dialog with a stub that counts its calls, refuses anything not
            // opened in edit mode, and in edit mode sets five read days and adds a recorder before
            // accepting.
            MainWindowBase::setSettingsDialogRunner(
                [&asked](Configuration& copy, bool editMode, QWidget*) {
                    ++asked;
                    if (!editMode) return false;
                    copy.readDays = 5;
                    copy.recorders.add().name = "RD2";
                    return true;
                });
            if (simple) {
                QPushButton& button = child<QPushButton>(*form, "BtnSetting");
                QVERIFY(button.isEnabled());
                button.click();
            } else {
                QAction& item = child<QAction>(*form, "ItemSetting");
                QVERIFY(item.isEnabled());
                item.trigger();
            }
            // Puts the default runner back so later code opens the real window.
            MainWindowBase::setSettingsDialogRunner({});
            QCOMPARE(asked, 1);
            QCOMPARE(shared().config->readDays, 5);
            // The added recorder gets its own runner after the accept.
            QCOMPARE(shared().recorderRunners->count(), 2);
            QCOMPARE(shared().guide->count(), 1);  // no new channel table: reading goes on
            SectionedText saved;
            data.loadConfig(saved);
            // The accepted copy is also written to the settings file, under Root as TvReadDay.
            QCOMPARE(saved.section("Root")->readInteger("TvReadDay", 0), 5);
            form->close();
        }
    }

    // Opens the real settings window from the menu item and ticks a check box before cancelling;
    // the live configuration must keep its old value.
    void theRealWindowOpensAndCancelChangesNothing() {
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {quietRecorder("RD1")},
                    {"Name=ＮＨＫ総合・東京,ChannelTv=1,Visible=1,Mode=0,ChannelEx=1"});
        QtSeams seams;
        GuideWindow form(seams.make(data.folder()), {});
        form.show();
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto* window = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget());
            QVERIFY(window);
            seen = true;
            // The wizard button is shown in this edit-mode window.
            QVERIFY(child<QPushButton>(*window, "BtnWizard").isVisibleTo(window));
            window->askPerReservationBox().click();
            child<QPushButton>(*window, "BtnCancel").click();
        });
        child<QAction>(form, "ItemSetting").trigger();
        QVERIFY(seen);
        QCOMPARE(int(shared().config->askPerReservation), 0);
    }

    // "設定ウイザード" runs the wizard on a copy without recorders; its OK replaces the
    // working copy, its cancel leaves it whole.
    void wizardButton() {
        AppFixture data;
        data.copyShippedData();
        writeConfig(data, {quietRecorder("RD1")},
                    {"Name=ＮＨＫ総合・東京,ChannelTv=1,Visible=1,Mode=0,ChannelEx=1"});
        QtSeams seams;
        GuideWindow form(seams.make(data.folder()), {});
        Configuration& live = *shared().config;
        Configuration copy(live.save(), live.models(), *shared().genres);
        copy.assign(live);
        bool accept = false;
        int recordersSeen = -1;
        QtDispatcher dispatcher;
        GuideSiteAddresses sites;
        // Builds the window directly over a copy; the runWizard stub records how many recorders
        // the copy it gets holds, adds "RD-new", and returns accept as it stands at the click.
        SettingsWindow window(copy, {.models = *shared().models,
                                     .kinds = *shared().broadcastKinds,
                                     .discovery = {dispatcher, *shared().clock, sites},
                                     .messages = seams.messages,
                                     .guide = nullptr,
                                     .recorderChannels = {},
                                     .runWizard = [&](Configuration& wizardCopy) {
                                         recordersSeen = wizardCopy.recorders.count();
                                         wizardCopy.recorders.add().name = "RD-new";
                                         return accept;
                                     }});
        window.show();
        QPushButton& wizard = child<QPushButton>(window, "BtnWizard");
        // First click with accept false: the wizard refuses.
        wizard.click();
        // The wizard is given a copy without recorders, not the working copy.
        QCOMPARE(recordersSeen, 0);
        // After the refusal the working copy still holds only RD1.
        QCOMPARE(copy.recorders.count(), 1);
        QCOMPARE(copy.recorders.item(0).name, SjisString("RD1"));
        accept = true;
        // After an accepted wizard the working copy is replaced by the wizard's, so the count
        // stays 1 and the recorder is RD-new rather than RD1 plus RD-new.
        wizard.click();
        QCOMPARE(copy.recorders.count(), 1);
        QCOMPARE(copy.recorders.item(0).name, SjisString("RD-new"));
        // The recorder name list is refilled from the replaced copy.
        QCOMPARE(window.recorderPane().nameList().item(0)->text(), u("RD-new"));
    }
};

QTEST_MAIN(SettingsReactionsTest)
#include "settings_reactions_test.moc"
