#pragma once
// "チャンネル設定": the kinds of broadcast received, the guide area, the channels found
// on the guide sites (found again on request, without blocking the window) and, per
// channel, whether it is shown and how many minutes an extension adds. Works on the
// settings window's working copy of the configuration.

#include <QWidget>
#include <memory>

#include "guide/area_discovery.h"
#include "guide/channel_discovery.h"
#include "records/channel_table.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class Configuration;

class ChannelSettingsPane final : public QWidget {
    Q_OBJECT
public:
    enum Page { AreaPage = 0, DiscoveryPage = 1, ChannelPage = 2 };

    ChannelSettingsPane(const ChannelDiscoveryLinks& links, const BroadcastKinds& kinds,
                        QWidget* parent = nullptr);
    ~ChannelSettingsPane() override;

    // Works on `config` from now on: genre filter, channel list and kind check list.
    void refresh(Configuration& config);
    // Clears the area list, shows the area page disabled and asks the site for its areas.
    void resetToAreaPage();
    // The channel page when the copy holds channels, else the area page.
    void showPage();
    // Finds the channels again for the checked kinds and the selected area; does nothing
    // unless a kind is checked and an area is selected.
    void startRediscovery();

    int currentPage() const;
    QListWidget& kindList() { return *kinds_; }
    QListWidget& areaList() { return *areas_; }
    QListWidget& channelList() { return *channels_; }
    QPlainTextEdit& memo() { return *memo_; }
    QComboBox& genreFilter() { return *genreFilter_; }
    QSlider& extensionSlider() { return *slider_; }
    QLabel& areaStatus() { return *areaStatus_; }
    QPushButton& retryButton() { return *retry_; }
    QPushButton& goOnButton() { return *goOn_; }
    QPushButton& toChannelsButton() { return *toChannels_; }

signals:
    // A channel was shown or hidden, or the channels found again are in the table.
    void channelsChanged();
    // The table was emptied to be found again: until the next channelsChanged it holds
    // nothing, or only part, of what it will hold.
    void channelsCleared();

private:
    void buildAreaPage();
    void buildDiscoveryPage();
    void buildChannelPage();
    void fillKinds();
    void fillGenreFilter();
    void fillChannelList();
    void channelSelected(int row);
    void channelToggled(int row);
    void areasDone();
    void areasFailed();
    void discoveryDone(ChannelDiscovery& discovery);
    void discoveryFailed(ChannelDiscovery& discovery);
    void reported();
    void finish(bool keepUnfound);
    void updateToChannels();
    void memoLine(const QString& line);
    bool kindChecked() const;

    const BroadcastKinds& kindDefinitions_;
    Configuration* config_ = nullptr;
    std::unique_ptr<AreaDiscovery> areaDiscovery_;
    std::unique_ptr<TerrestrialChannelDiscovery> tvDiscovery_;
    std::unique_ptr<CsAnalogChannelDiscovery> csAnalogDiscovery_;
    std::unique_ptr<CsDigitalChannelDiscovery> csDigitalDiscovery_;
    ChannelTable spare_;  // the table as it was before the rediscovery
    int started_ = 0;
    int succeeded_ = 0;
    int failedCount_ = 0;

    QStackedWidget* pages_;
    QWidget* areaPage_;
    QWidget* discoveryPage_;
    QWidget* channelPage_;
    QListWidget* kinds_;
    QListWidget* areas_;
    QLabel* areaStatus_;
    QPushButton* areaRetry_;
    QPushButton* toChannels_;
    QPlainTextEdit* memo_;
    QPushButton* retry_;
    QPushButton* goOn_;
    QComboBox* genreFilter_;
    QListWidget* channels_;
    QLabel* extensionValue_;
    QSlider* slider_;
};
