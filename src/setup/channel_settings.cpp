/*
 * Builds a three-page pane for choosing channels: an area page with broadcast kinds and a region
 * list fetched by area discovery, a discovery page logging progress, and a channel page for each
 * channel's visibility and extension minutes. refresh binds a Configuration, and most handlers
 * return early until it has been called. startRediscovery saves the current table to `spare_`,
 * empties it, and starts one discovery per checked CS kind plus the terrestrial one. Each
 * discovery reports through callbacks set in the constructor; the counters `started_`,
 * `succeeded_` and `failedCount_` let reported choose between finishing and offering retry or
 * go-on. finish optionally restores unfound old channels, then copies the old visibility and
 * extension settings onto the matched new ones.
 */
#include "setup/channel_settings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "records/configuration.h"
#include "ui/qt_text.h"

namespace {

// Number of columns areasDone fits across the area list's width.
constexpr int kAreaColumns = 5;
// Slider maximum in minutes; larger stored values are clamped on display (see channelSelected).
constexpr int kMaxExtension = 180;

QPushButton* addButton(QWidget& parent, const char* name, const char* caption) {
    auto* button = new QPushButton(qj(caption), &parent);
    button->setObjectName(name);
    return button;
}

// Pages are added in build order, so currentPage returns 0 for the area page, 1 for discovery and
// 2 for channels.
QWidget* addPage(QStackedWidget& pages, const char* name) {
    auto* page = new QWidget(&pages);
    page->setObjectName(name);
    pages.addWidget(page);
    return page;
}

bool isCs(const Channel& channel) {
    // Only these kinds get a "ch." source-number prefix in the channel list.
    return channel.mode == kKindCsAnalog || channel.mode == kKindCsDigital;
}

}  // namespace

ChannelSettingsPane::ChannelSettingsPane(const ChannelDiscoveryLinks& links,
                                         const BroadcastKinds& kinds, QWidget* parent)
    : QWidget(parent),
      kindDefinitions_(kinds),
      areaDiscovery_(std::make_unique<AreaDiscovery>(links)),
      tvDiscovery_(std::make_unique<TerrestrialChannelDiscovery>(links)),
      csAnalogDiscovery_(std::make_unique<CsAnalogChannelDiscovery>(links)),
      csDigitalDiscovery_(std::make_unique<CsDigitalChannelDiscovery>(links)) {
    setObjectName("FrameTvChannel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName("PageControl");
    layout->addWidget(pages_);
    buildAreaPage();
    buildDiscoveryPage();
    buildChannelPage();

    // Set after the pages are built, since every handler touches their widgets.
    areaDiscovery_->onDone = [this](AreaDiscovery&) { areasDone(); };
    areaDiscovery_->onError = [this](AreaDiscovery&) { areasFailed(); };
    // The three channel discoveries share one pair of handlers; the sender tells which one
    // reported.
    for (ChannelDiscovery* d : {static_cast<ChannelDiscovery*>(tvDiscovery_.get()),
                                static_cast<ChannelDiscovery*>(csAnalogDiscovery_.get()),
                                static_cast<ChannelDiscovery*>(csDigitalDiscovery_.get())}) {
        d->onDone = [this](ChannelDiscovery& sender) { discoveryDone(sender); };
        d->onError = [this](ChannelDiscovery& sender) { discoveryFailed(sender); };
    }
}

ChannelSettingsPane::~ChannelSettingsPane() = default;

void ChannelSettingsPane::buildAreaPage() {
    areaPage_ = addPage(*pages_, "TabSheetArea");
    auto* layout = new QVBoxLayout(areaPage_);
    layout->addWidget(new QLabel(qj("受信する放送の種類"), areaPage_));
    kinds_ = new QListWidget(areaPage_);
    kinds_->setObjectName("CheckListKinds");
    kinds_->setMaximumHeight(90);
    layout->addWidget(kinds_);
    layout->addWidget(new QLabel(qj("地域"), areaPage_));
    areas_ = new QListWidget(areaPage_);
    areas_->setObjectName("ListBoxArea");
    // Area names run down, then across, as in a list box of five columns.
    areas_->setFlow(QListView::TopToBottom);
    areas_->setWrapping(true);
    areas_->setResizeMode(QListView::Adjust);
    areas_->setUniformItemSizes(true);
    layout->addWidget(areas_, 1);
    auto* status = new QHBoxLayout;
    areaStatus_ = new QLabel(areaPage_);
    areaStatus_->setObjectName("LabelAreaStatus");
    areaStatus_->setStyleSheet(QStringLiteral("color: #FF0000"));
    areaRetry_ = addButton(*areaPage_, "BtnAreaRetry", "地域一覧を取得し直す");
    areaRetry_->hide();
    status->addWidget(areaStatus_, 1);
    status->addWidget(areaRetry_);
    layout->addLayout(status);
    toChannels_ = addButton(*areaPage_, "BtnToChannels", "チャンネル選択画面へ");
    layout->addWidget(toChannels_, 0, Qt::AlignRight);

    connect(kinds_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!config_) return;
        const int i = kinds_->row(item);
        // Only the first four kind rows map to useKind; any further row is shown and counted by
        // kindChecked but not stored.
        if (i >= 0 && i < 4) config_->useKind(i) = item->checkState() == Qt::Checked ? 1 : 0;
        updateToChannels();
    });
    connect(areas_, &QListWidget::currentRowChanged, this, [this] { updateToChannels(); });
    // Double-clicking an area starts the search with the same guards as the button.
    connect(areas_, &QListWidget::itemDoubleClicked, this, [this] { startRediscovery(); });
    connect(toChannels_, &QPushButton::clicked, this, &ChannelSettingsPane::startRediscovery);
    // Retrying fetches the area list again and returns to the area page.
    connect(areaRetry_, &QPushButton::clicked, this, &ChannelSettingsPane::resetToAreaPage);
}

void ChannelSettingsPane::buildDiscoveryPage() {
    discoveryPage_ = addPage(*pages_, "TabSheetDiscovery");
    auto* layout = new QVBoxLayout(discoveryPage_);
    memo_ = new QPlainTextEdit(discoveryPage_);
    memo_->setObjectName("MemoProgress");
    memo_->setReadOnly(true);
    layout->addWidget(memo_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    retry_ = addButton(*discoveryPage_, "BtnRetry", "やり直す");
    // After a failure: the channels found, and those of before that were not found again.
    goOn_ = addButton(*discoveryPage_, "BtnGoOn", "取得できた分で続ける");
    buttons->addWidget(retry_);
    buttons->addWidget(goOn_);
    layout->addLayout(buttons);
    // Retry starts while the discovery page is current, so the table saved before the first
    // attempt stays in `spare_`.
    connect(retry_, &QPushButton::clicked, this, &ChannelSettingsPane::startRediscovery);
    connect(goOn_, &QPushButton::clicked, this, [this] { finish(true); });
}

void ChannelSettingsPane::buildChannelPage() {
    channelPage_ = addPage(*pages_, "TabSheetChannel");
    auto* layout = new QVBoxLayout(channelPage_);
    genreFilter_ = new QComboBox(channelPage_);
    genreFilter_->setObjectName("CBoxGenre");
    layout->addWidget(genreFilter_);
    channels_ = new QListWidget(channelPage_);
    channels_->setObjectName("CheckListChannel");
    layout->addWidget(channels_, 1);
    auto* extension = new QHBoxLayout;
    extension->addWidget(new QLabel(qj("延長時に追加する分"), channelPage_));
    extensionValue_ = new QLabel(channelPage_);
    extensionValue_->setObjectName("LabelExtendTime");
    extensionValue_->setMinimumWidth(48);
    extension->addWidget(extensionValue_);
    slider_ = new QSlider(Qt::Horizontal, channelPage_);
    slider_->setObjectName("TrackBarExtendTime");
    slider_->setRange(0, kMaxExtension);
    slider_->setPageStep(10);
    extension->addWidget(slider_, 1);
    layout->addLayout(extension);
    QPushButton* back = addButton(*channelPage_, "BtnBackToArea", "地域、ＢＳ・ＣＳの設定へ戻る");
    layout->addWidget(back, 0, Qt::AlignRight);

    // fillGenreFilter blocks this signal while it rebuilds, so only a user's choice rebuilds the
    // list here.
    connect(genreFilter_, &QComboBox::currentIndexChanged, this, [this] { fillChannelList(); });
    connect(channels_, &QListWidget::currentRowChanged, this,
            &ChannelSettingsPane::channelSelected);
    connect(channels_, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { channelToggled(channels_->row(item)); });
    // The label follows the slider even with no binding; the minutes go to the table entry whose
    // index the current row stores, so a filtered list still writes the right channel.
    connect(slider_, &QSlider::valueChanged, this, [this](int minutes) {
        extensionValue_->setText(QString::number(minutes) + qj("分"));
        QListWidgetItem* item = channels_->currentItem();
        if (!config_ || !item) return;
        const int index = item->data(Qt::UserRole).toInt();
        if (index >= 0 && index < config_->channels.count())
            config_->channels.item(index).extensionMinutes = minutes;
    });
    connect(back, &QPushButton::clicked, this, &ChannelSettingsPane::resetToAreaPage);
}

void ChannelSettingsPane::refresh(Configuration& config) {
    config_ = &config;
    // The genre filter is refilled first because fillChannelList reads its current index and text.
    fillGenreFilter();
    fillChannelList();
    fillKinds();
}

int ChannelSettingsPane::currentPage() const { return pages_->currentIndex(); }

void ChannelSettingsPane::fillKinds() {
    // Blocked so setting check states does not write them back into the configuration through
    // itemChanged.
    QSignalBlocker block(kinds_);
    kinds_->clear();
    for (int i = 0; i < kindDefinitions_.count(); ++i) {
        auto* item = new QListWidgetItem(fromSjis(kindDefinitions_.item(i).name), kinds_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Without a bound configuration, or past the fourth kind, a kind starts unchecked.
        const bool checked = config_ && i < 4 && config_->useKind(i);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    updateToChannels();
}

bool ChannelSettingsPane::kindChecked() const {
    for (int i = 0; i < kinds_->count(); ++i)
        if (kinds_->item(i)->checkState() == Qt::Checked) return true;
    return false;
}

void ChannelSettingsPane::updateToChannels() {
    // Enabled under the same conditions startRediscovery checks: some kind checked and an area
    // selected.
    toChannels_->setEnabled(kindChecked() && areas_->currentRow() >= 0);
}

void ChannelSettingsPane::fillGenreFilter() {
    QSignalBlocker block(genreFilter_);
    genreFilter_->clear();
    genreFilter_->addItem(qj("すべて表示"));
    if (!config_) return;
    for (int i = 0; i < config_->channels.count(); ++i) {
        const QString genre = fromSjis(config_->channels.item(i).genreName);
        // Each non-empty genre is listed once, by exact text, after the show-all entry at index 0.
        if (!genre.isEmpty() && genreFilter_->findText(genre, Qt::MatchExactly) < 0)
            genreFilter_->addItem(genre);
    }
    genreFilter_->setCurrentIndex(0);
}

void ChannelSettingsPane::fillChannelList() {
    QSignalBlocker block(channels_);
    channels_->clear();
    if (!config_) return;
    // Index 0 is show-all, and -1 (empty combo) also shows everything.
    const bool all = genreFilter_->currentIndex() <= 0;
    const SjisString genre = toSjis(genreFilter_->currentText());
    for (int i = 0; i < config_->channels.count(); ++i) {
        const Channel& channel = config_->channels.item(i);
        if (!all && channel.genreName != genre) continue;
        QString text = fromSjis(channel.name);
        if (isCs(channel)) {
            char number[16];
            // A CS channel with source number 7 reads "ch.  7 " and then its name; numbers over
            // 999 make the prefix wider.
            std::snprintf(number, sizeof number, "ch.%3d ", channel.sourceNumber);
            text = QString::fromLatin1(number) + text;
        }
        auto* item = new QListWidgetItem(text, channels_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(channel.visible ? Qt::Checked : Qt::Unchecked);
        // The row keeps its table index so selection, check and slider changes reach the right
        // channel while filtered.
        item->setData(Qt::UserRole, i);
    }
    // Unblocked before selecting row 0; channelSelected is also called directly so the slider
    // shows row 0's minutes.
    block.unblock();
    if (channels_->count() > 0) {
        channels_->setCurrentRow(0);
        channelSelected(0);
    } else {
        extensionValue_->clear();
    }
}

void ChannelSettingsPane::channelSelected(int row) {
    if (!config_ || row < 0 || row >= channels_->count()) return;
    const int index = channels_->item(row)->data(Qt::UserRole).toInt();
    const int minutes = config_->channels.item(index).extensionMinutes;
    // Blocked so moving the slider to the selected channel's value does not store it back.
    QSignalBlocker block(slider_);
    slider_->setValue(minutes);
    // The label reads the slider, not the table: a stored 200 minutes shows as "180分" while the
    // table keeps 200.
    extensionValue_->setText(QString::number(slider_->value()) + qj("分"));
}

void ChannelSettingsPane::channelToggled(int row) {
    if (!config_ || row < 0 || row >= channels_->count()) return;
    QListWidgetItem* item = channels_->item(row);
    // Stores 1 or 0 in the channel's `visible` field at the row's stored table index.
    config_->channels.item(item->data(Qt::UserRole).toInt()).visible =
        item->checkState() == Qt::Checked ? 1 : 0;
    emit channelsChanged();
}

void ChannelSettingsPane::showPage() {
    // A search under way keeps its page (its table is empty until it ends).
    if (pages_->currentWidget() == discoveryPage_) return;
    // With no configuration or an empty table only the area page is useful.
    const bool hasChannels = config_ && config_->channels.count() > 0;
    pages_->setCurrentWidget(hasChannels ? channelPage_ : areaPage_);
}

void ChannelSettingsPane::resetToAreaPage() {
    areas_->clear();
    areaStatus_->setText(qj("地域一覧を取得しています。"));
    areaRetry_->hide();
    pages_->setCurrentWidget(areaPage_);
    // Disabled until areasDone or areasFailed enables it again.
    areaPage_->setEnabled(false);
    areaDiscovery_->start();
}

void ChannelSettingsPane::areasDone() {
    areas_->clear();
    const Areas& found = areaDiscovery_->areas;
    for (int i = 0; i < found.count(); ++i) {
        auto* item = new QListWidgetItem(fromSjis(found.item(i).name), areas_);
        // The row keeps the area's address number, which startRediscovery stores as the
        // configuration's address code.
        item->setData(Qt::UserRole, fromSjis(found.item(i).addressNumber));
        // The area matching the stored address code is selected again.
        if (config_ && found.item(i).addressNumber == config_->addressCode)
            areas_->setCurrentItem(item);
    }
    // Five columns across the list's width.
    const int width = std::max(60, areas_->viewport()->width() / kAreaColumns - 4);
    areas_->setGridSize(QSize(width, areas_->fontMetrics().height() + 6));
    areaStatus_->setText(found.count() == 0 ? qj("地域一覧が空でした。") : QString());
    // An empty result is handled like a failure: message and retry button.
    areaRetry_->setVisible(found.count() == 0);
    areaPage_->setEnabled(true);
    updateToChannels();
}

void ChannelSettingsPane::areasFailed() {
    areaStatus_->setText(
        qj("ON TV JAPANから地域一覧を取得できませんでした。接続を確かめて取得し直してください。"));
    areaRetry_->show();
    areaPage_->setEnabled(true);
    updateToChannels();
}

void ChannelSettingsPane::memoLine(const QString& line) { memo_->appendPlainText(line); }

void ChannelSettingsPane::startRediscovery() {
    // Does nothing without a binding, a checked kind and a selected area.
    if (!config_ || !kindChecked() || !areas_->currentItem()) return;
    config_->addressCode = toSjis(areas_->currentItem()->data(Qt::UserRole).toString());
    // A retry after a partial failure starts from the table as it was, not from the
    // part that came in.
    if (pages_->currentWidget() != discoveryPage_) spare_.assignFrom(config_->channels);
    // `started_` counts each discovery started below; reported compares the other two counters
    // against it.
    started_ = succeeded_ = failedCount_ = 0;
    memo_->clear();
    channels_->clear();
    retry_->setEnabled(false);
    goOn_->setEnabled(false);
    pages_->setCurrentWidget(discoveryPage_);
    channelPage_->setEnabled(false);
    // The table is emptied before any discovery merges into it, and listeners are told right away.
    config_->channels.clear();
    emit channelsCleared();
    tvDiscovery_->readItems.clear();
    const SjisString area = config_->addressCode;
    // Kind 0 asks for the chosen area's code; kinds 1 to 3 use fixed codes. Kinds 2 and 3 also
    // start their own discovery, each counted and logged.
    for (int i = 0; i < kinds_->count() && i < 4; ++i) {
        if (kinds_->item(i)->checkState() != Qt::Checked) continue;
        switch (i) {
            case 0:
                tvDiscovery_->readItems.add(area, kKindTerrestrial);
                break;
            case 1:
                tvDiscovery_->readItems.add("3001", kKindBsDigital);
                break;
            case 2:
                tvDiscovery_->readItems.add("1000", kKindCsAnalog);
                ++started_;
                memoLine(QStringLiteral("SkyPerfecTV!") + qj("を呼び出しています。"));
                csAnalogDiscovery_->start();
                break;
            case 3:
                tvDiscovery_->readItems.add("3003", kKindCsDigital);
                ++started_;
                memoLine(QStringLiteral("SkyPerfecTV!110") + qj("を呼び出しています。"));
                csDigitalDiscovery_->start();
                break;
        }
    }
    // The terrestrial discovery always runs, so `started_` ends between 1 and 3: with kinds 0 and
    // 2 checked it is 2.
    ++started_;
    memoLine(qj("ON TV JAPANを呼び出しています。"));
    tvDiscovery_->start();
}

void ChannelSettingsPane::discoveryDone(ChannelDiscovery& discovery) {
    // Each result is merged as it arrives, under its discovery's own mode.
    if (config_) config_->channels.mergeDiscovered(discovery.channels, discovery.mode());
    ++succeeded_;
    memoLine(fromSjis(discovery.siteName()) + qj("のチャンネルデータを正常に取得しました。"));
    reported();
}

void ChannelSettingsPane::discoveryFailed(ChannelDiscovery& discovery) {
    ++failedCount_;
    memoLine(fromSjis(discovery.siteName()) + qj("のチャンネルデータが取得できませんでした。"));
    reported();
}

void ChannelSettingsPane::reported() {
    // Nothing happens until every started discovery has reported: with 3 started, 3 successes
    // finish directly, while 2 successes and 1 failure enable retry and go-on.
    if (succeeded_ == started_) {
        finish(false);
    } else if (succeeded_ + failedCount_ == started_) {
        memoLine(
            qj("サイトが応答しません。「やり直す」でもう一度取得するか、"
               "「取得できた分で続ける」で取得できたチャンネルと今までのチャンネルを使います。"));
        retry_->setEnabled(true);
        goOn_->setEnabled(true);
    }
}

void ChannelSettingsPane::finish(bool keepUnfound) {
    if (!config_) return;
    ChannelTable& table = config_->channels;
    if (keepUnfound) {
        // A site that did not answer must not take its channels away.
        for (int i = 0; i < spare_.count(); ++i) {
            const Channel& old = spare_.item(i);
            // An old channel is put back only if neither its number nor its name and kind matches
            // a channel now in the table.
            if (!table.findByNumber(old) && !table.findByNameAndKind(old)) table.add().assign(old);
        }
    }
    // Numbering and sorting come before matching, so the lookups below see the final table.
    table.numberAndSort();
    // Old visibility and extension minutes are carried over by number, else by name and kind, so a
    // hidden channel stays hidden after a new search.
    for (int i = 0; i < spare_.count(); ++i) {
        const Channel& old = spare_.item(i);
        Channel* now = table.findByNumber(old);
        if (!now) now = table.findByNameAndKind(old);
        if (now) {
            now->visible = old.visible;
            now->extensionMinutes = old.extensionMinutes;
        }
    }
    fillGenreFilter();
    fillChannelList();
    channelPage_->setEnabled(true);
    pages_->setCurrentWidget(channelPage_);
    emit channelsChanged();
}
