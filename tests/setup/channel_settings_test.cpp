// The channel tab finding its channels again on the guide-site emulator: without blocking
// the window, keeping the user's choices, and with sites that do not answer.

#include "setup/channel_settings.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "base/field_date_time.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/definitions_file.h"
#include "records/genres.h"
#include "records/recorder_models.h"
#include "records/settings_file.h"
#include "sim/guide_sim.h"
#include "ui/qt_platform.h"
#include "ui/qt_text.h"
#include "widget_support.h"

namespace {

// Upper bound in milliseconds for every QTRY wait in this file; areas and channels are fetched
// from the emulator off the GUI thread, so results only show up after the event loop has spun for
// a while.
constexpr int kTimeoutMs = 20000;

// The emulator's "today" is set to the same calendar day as the rig's clock `now` (12 December
// 2026), so the guide data it serves and the pane's current time agree.
GuideSimOptions simOptions() {
    GuideSimOptions o;
    o.today = {2026, 12, 12, 0, 0, 0};
    return o;
}

// A configuration for Tokyo with terrestrial and CS analogue ticked and three channels from
// before: NHK shown with 45 minutes, TV Tokyo hidden, and a station that is gone.
struct Rig {
    // Members are built in declaration order, not in the order of this list; `definitions`,
    // `models_` and `genres_` are declared before `config`, so the lazy loads done by models() and
    // genres() in config's initialiser find them already constructed.
    Rig()
        : definitions(TAVIMORA_SHIPPED_DATA),
          save(folder.path().toStdString()),
          config(save, models(), genres()) {
        // The pane gets `kinds` by reference when it is built below, so the kinds must be loaded
        // before that.
        kinds.load(definitions);
        sim.start();
        // The addresses are copied only after start(), so they hold where the running emulator
        // listens; areasThatDoNotCome copies them again after a restart.
        sites = sim.sites();
        config.addressCode = "0013";
        config.useTvAnalog = 1;
        config.useCsAnalog = 1;
        struct Old {
            const char* name;
            int number;
            bool visible;
            int minutes;
        };
        // The three old channels cover each merge case: one shown with its own 45 minutes, one
        // hidden, and one the emulator does not list, which rediscovery is expected to drop.
        for (const Old& old : {Old{"ＮＨＫ総合・東京", 1, true, 45},
                               Old{"テレビ東京", 12, false, 30}, Old{"閉局した局", 99, true, 60}}) {
            Channel& channel = config.channels.add();
            channel.name = J(old.name);
            channel.sourceNumber = old.number;
            channel.visible = old.visible;
            channel.extensionMinutes = old.minutes;
        }
        // The links refer to `dispatcher`, `now` and `sites`; `pane` is declared last, so it is
        // destroyed first and those references outlive it.
        pane = std::make_unique<ChannelSettingsPane>(ChannelDiscoveryLinks{dispatcher, now, sites},
                                                     kinds);
        pane->resize(600, 400);
        pane->show();
        // The pane works on this `config` itself: the tests read their results from `rig.config`,
        // not from the pane.
        pane->refresh(config);
    }
    // Loads only while the set is empty, so a repeated call does not load the definitions twice.
    const RecorderModels& models() {
        if (models_.count() == 0) models_.load(definitions);
        return models_;
    }
    const GenreMap& genres() {
        if (genres_.count() == 0) genres_.loadDefaults(definitions);
        return genres_;
    }
    // The area page with the site's areas, Tokyo selected.
    void areas() {
        pane->resetToAreaPage();
        // Right after the reset, while the area list is being fetched, either the list or its
        // container must be disabled.
        QVERIFY(!pane->areaList().isEnabled() || !pane->areaList().parentWidget()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(pane->areaList().count() > 0, kTimeoutMs);
        QCOMPARE(pane->areaList().currentItem()->text(), u("東京"));
    }
    // Linear search by name; returns a pointer into `config.channels` that is only good until the
    // table changes, and nullptr when no channel has that name, which is how the dropped station
    // is checked.
    const Channel* find(const char* name) const {
        for (int i = 0; i < config.channels.count(); ++i)
            if (config.channels.item(i).name == J(name)) return &config.channels.item(i);
        return nullptr;
    }
    QString memo() const { return pane->memo().toPlainText(); }

    // Declared first so the emulator is built before anything else and stopped only after the pane
    // has been destroyed.
    GuideSim sim{simOptions()};
    QTemporaryDir folder;
    DefinitionsFile definitions;
    RecorderModels models_;
    GenreMap genres_;
    BroadcastKinds kinds;
    SettingsFile save;
    Configuration config;
    QtDispatcher dispatcher;
    FieldDateTime now{2026, 12, 12, 21, 5};
    GuideSiteAddresses sites;
    // Held by pointer so the pane can be built in the constructor body, after the kinds and the
    // old channels are in place.
    std::unique_ptr<ChannelSettingsPane> pane;
};

}  // namespace

class ChannelSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void refreshShowsTheCopy() {
        Rig rig;
        ChannelSettingsPane& pane = *rig.pane;
        // Rows 0 and 2 are ticked because `useTvAnalog` and `useCsAnalog` are 1; row 1 stays
        // unticked.
        QCOMPARE(pane.kindList().count(), 4);
        QCOMPARE(pane.kindList().item(0)->checkState(), Qt::Checked);
        QCOMPARE(pane.kindList().item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(pane.kindList().item(2)->checkState(), Qt::Checked);
        QCOMPARE(pane.channelList().count(), 3);
        QCOMPARE(pane.channelList().item(0)->checkState(), Qt::Checked);
        // The slider covers 0 to 180 minutes and starts on the current row's value: row 0 with its
        // 45 minutes, also shown in the label.
        QCOMPARE(pane.extensionSlider().minimum(), 0);
        QCOMPARE(pane.extensionSlider().maximum(), 180);
        QCOMPARE(pane.extensionSlider().value(), 45);
        QCOMPARE(child<QLabel>(pane, "LabelExtendTime").text(), u("45分"));
        // Moving the slider writes straight into the selected channel in `config`: row 1 gets 180,
        // while row 0 keeps 45.
        pane.channelList().setCurrentRow(1);
        pane.extensionSlider().setValue(180);
        QCOMPARE(rig.config.channels.item(1).extensionMinutes, 180);
        QCOMPARE(rig.config.channels.item(0).extensionMinutes, 45);
        rig.pane->showPage();
        QCOMPARE(pane.currentPage(), int(ChannelSettingsPane::ChannelPage));
        // Unticking every kind disables the way to the channels.
        rig.areas();
        QVERIFY(pane.toChannelsButton().isEnabled());
        // Each untick reaches `config` at once; the button stays enabled as long as any kind is
        // ticked, and row 2 is the last one ticked here.
        pane.kindList().item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(int(rig.config.useTvAnalog), 0);
        QVERIFY(pane.toChannelsButton().isEnabled());
        pane.kindList().item(2)->setCheckState(Qt::Unchecked);
        QVERIFY(!pane.toChannelsButton().isEnabled());
        // Rediscovery starts again from the area page even though no kind is ticked.
        pane.startRediscovery();
        QCOMPARE(pane.currentPage(), int(ChannelSettingsPane::AreaPage));
    }

    void rediscoveryKeepsTheUsersChoices() {
        Rig rig;
        rig.areas();
        ChannelSettingsPane& pane = *rig.pane;
        QVERIFY(pane.toChannelsButton().isEnabled());
        // Counts `channelsChanged`; exactly one emission is expected for the whole discovery, even
        // with the extra showPage() during it.
        QSignalSpy changed(&pane, &ChannelSettingsPane::channelsChanged);
        pane.toChannelsButton().click();
        // The click returns at once: the sites are read on the transfer threads while the
        // window goes on.
        QCOMPARE(pane.currentPage(), int(ChannelSettingsPane::DiscoveryPage));
        // Retry stays disabled while the fetch is still running.
        QVERIFY(!pane.retryButton().isEnabled());
        // Showing the tab again during discovery must not leave the discovery page or start a
        // second run.
        pane.showPage();  // the tab shown again meanwhile
        QCOMPARE(pane.currentPage(), int(ChannelSettingsPane::DiscoveryPage));
        // The memo has one "calling" line per site, in this order, before any answer has come
        // back.
        QCOMPARE(rig.memo().split(QLatin1Char('\n')),
                 (QStringList{u("SkyPerfecTV!を呼び出しています。"),
                              u("ON TV JAPANを呼び出しています。")}));
        QTRY_COMPARE_WITH_TIMEOUT(pane.currentPage(), int(ChannelSettingsPane::ChannelPage),
                                  kTimeoutMs);
        QVERIFY(rig.memo().contains(u("ON TV JAPANのチャンネルデータを正常に取得しました。")));
        QVERIFY(rig.memo().contains(u("SKY PerfecTV！のチャンネルデータを正常に取得しました。")));
        QCOMPARE(changed.count(), 1);

        // After the merge, a channel that was found again keeps its old visibility and extension
        // minutes and gets `useTvGuide`.
        const Channel* nhk = rig.find("ＮＨＫ総合・東京");
        QVERIFY(nhk);
        QCOMPARE(int(nhk->visible), 1);
        QCOMPARE(nhk->extensionMinutes, 45);
        QVERIFY(nhk->useTvGuide);
        QCOMPARE(int(rig.find("テレビ東京")->visible), 0);
        // A channel no site lists is removed; new channels are added hidden.
        QVERIFY(!rig.find("閉局した局"));
        const Channel* newcomer = rig.find("日本テレビ");
        QVERIFY(newcomer);
        QCOMPARE(int(newcomer->visible), 0);
        QVERIFY(rig.find("シネマ・ワン"));
        // Sorted by kind: terrestrial before CS analogue.
        int lastRank = 0;
        for (int i = 0; i < rig.config.channels.count(); ++i) {
            // CS analogue ranks 1 and every other kind ranks 0, so the rank must never go down
            // along the table.
            const int rank = rig.config.channels.item(i).mode == kKindCsAnalog ? 1 : 0;
            QVERIFY(rank >= lastRank);
            lastRank = rank;
        }
        // The list shows CS channels with their number, and the genres to filter by.
        QStringList rows;
        for (int i = 0; i < pane.channelList().count(); ++i)
            rows << pane.channelList().item(i)->text();
        QVERIFY(rows.contains(u("ch.300 シネマ・ワン")));
        QVERIFY(pane.genreFilter().findText(u("映画")) > 0);
        // Picking a genre filters the list; with this data two rows are left.
        pane.genreFilter().setCurrentIndex(pane.genreFilter().findText(u("映画")));
        QCOMPARE(pane.channelList().count(), 2);
    }

    void siteThatDoesNotAnswer() {
        Rig rig;
        rig.areas();
        ChannelSettingsPane& pane = *rig.pane;
        // With connections dropped, both sites fail, and the pane waits on the discovery page.
        rig.sim.setDropConnections(true);
        pane.toChannelsButton().click();
        QTRY_VERIFY_WITH_TIMEOUT(pane.retryButton().isEnabled(), kTimeoutMs);
        QCOMPARE(pane.currentPage(), int(ChannelSettingsPane::DiscoveryPage));
        // After a failure the user can retry or go on, and the memo offers the retry.
        QVERIFY(pane.goOnButton().isEnabled());
        QVERIFY(rig.memo().contains(u("ON TV JAPANのチャンネルデータが取得できませんでした。")));
        QVERIFY(rig.memo().contains(u("SKY PerfecTV！のチャンネルデータが取得できませんでした。")));
        QVERIFY(rig.memo().contains(u("やり直す")));

        // Once the site answers again, a retry gets there, keeping the choices of before.
        rig.sim.setDropConnections(false);
        pane.retryButton().click();
        // Retry disables itself as soon as it is clicked.
        QVERIFY(!pane.retryButton().isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(pane.currentPage(), int(ChannelSettingsPane::ChannelPage),
                                  kTimeoutMs);
        QCOMPARE(rig.find("ＮＨＫ総合・東京")->extensionMinutes, 45);
        QCOMPARE(int(rig.find("ＮＨＫ総合・東京")->visible), 1);
    }

    void goingOnAfterAFailureKeepsTheChannelsNotFound() {
        Rig rig;
        rig.areas();
        ChannelSettingsPane& pane = *rig.pane;
        // With the emulator stopped nothing answers, which is harsher than the dropped connections
        // above.
        rig.sim.stop();  // nothing answers
        pane.toChannelsButton().click();
        QTRY_VERIFY_WITH_TIMEOUT(pane.goOnButton().isEnabled(), kTimeoutMs);
        // The table is empty while discovery runs; going on puts back all three old channels, the
        // station that was not found included, with their settings.
        QCOMPARE(rig.config.channels.count(), 0);
        pane.goOnButton().click();
        QCOMPARE(pane.currentPage(), int(ChannelSettingsPane::ChannelPage));
        QCOMPARE(rig.config.channels.count(), 3);
        QCOMPARE(int(rig.find("閉局した局")->visible), 1);
        QCOMPARE(rig.find("ＮＨＫ総合・東京")->extensionMinutes, 45);
    }

    void areasThatDoNotCome() {
        Rig rig;
        // Stopped before the first area fetch, so the area list itself fails.
        rig.sim.stop();
        ChannelSettingsPane& pane = *rig.pane;
        pane.resetToAreaPage();
        // Only after the failure does the area retry button appear; the status explains it, and
        // the way to the channels stays closed.
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(pane, "BtnAreaRetry").isVisible(), kTimeoutMs);
        QVERIFY(pane.areaStatus().text().contains(u("地域一覧を取得できませんでした")));
        QVERIFY(!pane.toChannelsButton().isEnabled());
        rig.sim.start();
        // The emulator has been restarted, so its addresses are copied again before retrying.
        rig.sites = rig.sim.sites();  // the same port again
        child<QPushButton>(pane, "BtnAreaRetry").click();
        QTRY_VERIFY_WITH_TIMEOUT(pane.areaList().count() > 0, kTimeoutMs);
        // A successful retry clears the status text and enables the way on.
        QVERIFY(pane.areaStatus().text().isEmpty());
        QVERIFY(pane.toChannelsButton().isEnabled());
    }
};

QTEST_MAIN(ChannelSettingsTest)
#include "channel_settings_test.moc"
