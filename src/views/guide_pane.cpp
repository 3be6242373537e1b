/*
 * Builds the programme guide pane: a bar of filter boxes and a search box with history, a tab
 * widget holding the list view and the grid view, a read-only comment box, and a popup menu. Every
 * box sets the same condition on both views' filters. A selection from either view goes through
 * selectProgramme, which keeps current_, shows the comment and passes the choice on. Reserving and
 * web searching act on current_ and only emit signals for the owner to handle. The deleted_
 * receiver drops current_ when the guide loses that programme, and the constructor must create
 * both views before buildFilterBar connects to their filters.
 */
#include "views/guide_pane.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "guide/guide_cache.h"
#include "guide/reading_driver.h"
#include "recorder/runners.h"
#include "records/channel_table.h"
#include "records/genres.h"
#include "records/list_columns.h"
#include "records/recorder_models.h"
#include "records/search_engines.h"
#include "records/search_history.h"
#include "ui/qt_text.h"
#include "views/filter_combos.h"
#include "views/programme_grid.h"
#include "views/programme_list.h"

namespace {

// The label is named from the box name after its first four characters: "CBoxGenru" gives
// "LabelGenru".
QComboBox* addBand(QWidget& bar, QHBoxLayout& row, const char* name, const char* caption) {
    auto* label = new QLabel(qj(caption), &bar);
    label->setObjectName(QStringLiteral("Label") + QString::fromLatin1(name).mid(4));
    row.addWidget(label);
    auto* combo = new QComboBox(&bar);
    combo->setObjectName(name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row.addWidget(combo);
    row.addSpacing(6);
    return combo;
}

}  // namespace

GuidePane::GuidePane(const GuidePaneSources& sources, QWidget* parent)
    : QWidget(parent), sources_(sources) {
    setObjectName("FrameTvGuide");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* bar = new QWidget(this);
    bar->setObjectName("CoolBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    cBoxGenre_ = addBand(*bar, *row, "CBoxGenru", "ジャンル");
    cBoxChannel_ = addBand(*bar, *row, "CBoxChName", "放送局");
    cBoxTimeBand_ = addBand(*bar, *row, "CBoxTimeRect", "時間帯");
    cBoxNewEnd_ = addBand(*bar, *row, "CBoxNewEnd", "新／最");
    cBoxSearch_ = addBand(*bar, *row, "CBoxSearch", "検索");
    cBoxSearch_->setEditable(true);
    // Typed text is not added as an item; the list holds only the search history that
    // fillSearchHistory puts there.
    cBoxSearch_->setInsertPolicy(QComboBox::NoInsert);
    cBoxSearch_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cBoxSearch_->setMinimumContentsLength(16);
    // Turns on input-method input for the search line.
    cBoxSearch_->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, true);
    // The box takes the focus for its line (its focus proxy): a real focus move leaves the
    // box itself, so both are watched.
    cBoxSearch_->installEventFilter(this);
    cBoxSearch_->lineEdit()->installEventFilter(this);
    row->addStretch(1);
    labelTvCount_ = new QLabel(bar);
    labelTvCount_->setObjectName("LabelTvCount");
    row->addWidget(labelTvCount_);
    layout->addWidget(bar);

    pCtrl_ = new QTabWidget(this);
    pCtrl_->setObjectName("PCtrl");
    auto* listSheet = new QWidget(pCtrl_);
    listSheet->setObjectName("TabSheetList");
    auto* gridSheet = new QWidget(pCtrl_);
    gridSheet->setObjectName("TabSheetSch");
    pCtrl_->addTab(listSheet, qj("リスト表示"));
    pCtrl_->addTab(gridSheet, qj("ＴＶ欄表示"));
    layout->addWidget(pCtrl_, 1);

    // Each view gets only the sources it uses out of the pane's.
    list_ = new ProgrammeListPanel({.guide = sources_.guide,
                                    .columns = sources_.columns,
                                    .channels = sources_.channels,
                                    .recorders = sources_.recorders,
                                    .genres = sources_.genres,
                                    .timeBands = sources_.timeBands},
                                   listSheet);
    auto* listLayout = new QVBoxLayout(listSheet);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(list_);

    grid_ = new ProgrammeGrid({.guide = sources_.guide,
                               .channels = sources_.channels,
                               .genres = sources_.genres,
                               .timeBands = sources_.timeBands,
                               .runners = sources_.runners,
                               .now = sources_.now,
                               .settings = sources_.settings},
                              gridSheet);
    auto* gridLayout = new QVBoxLayout(gridSheet);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(grid_);
    // The page a newspaper reader expects first.
    pCtrl_->setCurrentWidget(gridSheet);

    auto* panelComment = new QWidget(this);
    panelComment->setObjectName("PanelComment");
    auto* commentLayout = new QVBoxLayout(panelComment);
    commentLayout->setContentsMargins(0, 0, 0, 0);
    memoComment_ = new QPlainTextEdit(panelComment);
    memoComment_->setObjectName("MemoComment");
    memoComment_->setReadOnly(true);
    // Tall enough for three lines of text plus 12 pixels of frame.
    memoComment_->setFixedHeight(3 * memoComment_->fontMetrics().lineSpacing() + 12);
    commentLayout->addWidget(memoComment_);
    layout->addWidget(panelComment);

    connect(list_, &ProgrammeListPanel::programmeSelected, this, &GuidePane::selectProgramme);
    connect(grid_, &ProgrammeGrid::programmeSelected, this, &GuidePane::selectProgramme);
    // Activating a list row selects it and asks for a reservation on the first recorder; a null
    // programme does nothing.
    connect(list_, &ProgrammeListPanel::programmeActivated, this,
            [this](const Programme* programme) {
                if (!programme) return;
                selectProgramme(programme);
                reserveCurrent(0);
            });

    deleted_.onReceive = [this](ProgrammeReceiver&, Programme* item) {
        // A cleared guide (none) or the programme itself going takes the choice along.
        if (!item || item == current_) {
            current_ = nullptr;
            enableSearchItems();
        }
    };
    // Hooks the receiver into the guide's deletion notice, so current_ never points at a programme
    // the guide has dropped.
    deleted_.setSender(&sources_.guide.onItemDeleted);

    // Both views exist at this point, which the filter connections need; the popup comes last
    // because its initial preparation reads current_ and the recorder runners.
    buildFilterBar();
    buildPopup();
}

GuidePane::~GuidePane() = default;

void GuidePane::buildFilterBar() {
    // Each box sets the same condition on both views; the filters announce only real
    // changes, so the views start again only then.
    auto follow = [this](QComboBox* combo, void (ProgrammeFilter::*set)(int)) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, set](int index) {
            // Clearing a box reports index -1, which matches no entry and must not reach the
            // filters.
            if (index < 0) return;
            const int value = combo->itemData(index).toInt();
            (list_->filter().*set)(value);
            (grid_->filter().*set)(value);
        });
    };
    follow(cBoxGenre_, &ProgrammeFilter::setGenreNo);
    follow(cBoxChannel_, &ProgrammeFilter::setChannelIndex);
    follow(cBoxTimeBand_, &ProgrammeFilter::setTimeBandIndex);
    follow(cBoxNewEnd_, &ProgrammeFilter::setNewOrFinal);
    // Every keystroke sets the keyword on both views; history is kept only when the focus leaves.
    connect(cBoxSearch_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        const SjisString keyword = toSjis(text);
        list_->filter().setKeyword(keyword);
        grid_->filter().setKeyword(keyword);
    });
    fillCombos();
}

bool GuidePane::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == cBoxSearch_ || watched == cBoxSearch_->lineEdit()) &&
        event->type() == QEvent::FocusOut) {
        // The box's own list opening, or another window coming up for a while, takes
        // the focus without the user leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving by any other reason while the box's drop-down is closed counts as finishing a
        // search.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            !cBoxSearch_->view()->isVisible())
            keepSearchInHistory();
    }
    // The event always goes on unchanged; the filter only watches.
    return QWidget::eventFilter(watched, event);
}

void GuidePane::keepSearchInHistory() {
    sources_.searchHistory.add(toSjis(cBoxSearch_->currentText()));
    fillSearchHistory();
}

void GuidePane::fillSearchHistory() {
    const QString text = cBoxSearch_->currentText();
    // Blocked so that clearing and refilling do not send editTextChanged and reset the keyword;
    // the typed text is then put back.
    const QSignalBlocker block(cBoxSearch_);
    cBoxSearch_->clear();
    for (int i = 0; i < sources_.searchHistory.count(); ++i)
        cBoxSearch_->addItem(fromSjis(sources_.searchHistory.item(i)));
    cBoxSearch_->setEditText(text);
}

void GuidePane::fillCombos() {
    // Filled quietly: the filters are set apart from the boxes.
    const auto refill = [](QComboBox* combo, const auto& fill) {
        // Index 0 is the "all" entry every fill function adds first.
        const QSignalBlocker block(combo);
        fill(*combo);
        combo->setCurrentIndex(0);
    };
    refill(cBoxGenre_, fillGenreCombo);
    fillChannelCombo();
    refill(cBoxTimeBand_,
           [this](QComboBox& combo) { fillTimeBandCombo(combo, sources_.timeBands); });
    refill(cBoxNewEnd_, fillNewFinalCombo);
}

void GuidePane::fillChannelCombo() {
    const QSignalBlocker block(cBoxChannel_);
    ::fillChannelCombo(*cBoxChannel_, sources_.channels);
    cBoxChannel_->setCurrentIndex(0);
}

// Order: grid columns first, then the boxes and the history, then the list's first page.
void GuidePane::loadViews() {
    grid_->setColumns(sources_.gridColumns);
    fillCombos();
    fillSearchHistory();
    list_->firstPage();
}

void GuidePane::resetFilters() {
    list_->filter().reset();
    grid_->filter().reset();
    // The boxes show what the filters now hold: "all".
    fillCombos();
    {
        const QSignalBlocker block(cBoxSearch_);
        cBoxSearch_->setEditText(QString());
    }
    grid_->setColumns(sources_.gridColumns);
    // After the filters and columns are set, the list restarts, the grid returns to the guide's
    // day and redraws.
    list_->restart();
    grid_->moveToGuideDay();
    grid_->redraw();
}

void GuidePane::refreshMarks() {
    list_->refreshMarks();
    grid_->redraw();
}

// A null choice clears current_ and turns off the search items, but keeps the old comment and
// emits nothing.
void GuidePane::selectProgramme(const Programme* programme) {
    current_ = programme;
    enableSearchItems();
    if (!programme) return;
    memoComment_->setPlainText(fromSjis(programme->comment));
    emit programmeSelected(programme);
}

bool GuidePane::reserveConnected() const {
    // Reservation requests go out only when something is connected to receive them; otherwise both
    // the popup items and activation do nothing.
    return isSignalConnected(QMetaMethod::fromSignal(&GuidePane::reserveRequested));
}

void GuidePane::reserveCurrent(int recorderIndex) {
    if (!current_ || !reserveConnected()) return;
    emit reserveRequested(*current_, recorderIndex);
}

void GuidePane::searchWeb(int engine) {
    const SearchEngines& engines = sources_.searchEngines;
    // An engine index outside the list or no selection does nothing; the URL is built from the
    // engine and the programme title.
    if (!current_ || engine < 0 || engine >= engines.count()) return;
    emit webSearchRequested(engines.searchUrl(engine, current_->title),
                            engines.item(engine).startPageText);
}

void GuidePane::reloadGuide() {
    // Without a reading driver there is nothing to reload, and the menu item is disabled too.
    if (!sources_.readingDriver) return;
    const MsgResult answer = sources_.messages.show(
        MsgKind::Confirmation, J("番組データを読み込み直しますがよろしいですか？"), "Tavimora");
    // Either Ok or Yes counts as agreement, whichever buttons the message box shows.
    if (answer != MsgResult::Ok && answer != MsgResult::Yes) return;
    sources_.readingDriver->refresh();
    // After new data is read, the filters and boxes go back to "all" and both views start again.
    resetFilters();
}

void GuidePane::buildPopup() {
    popup_ = new QMenu(this);
    popup_->setObjectName("PMenuTv");
    menuRec_ = popup_->addMenu(qj("録画予約"));
    menuRec_->setObjectName("MenuRec");
    menuRec_->menuAction()->setObjectName("MenuRecItem");
    menuSearch_ = popup_->addMenu(qj("検索"));
    menuSearch_->setObjectName("MenuSearch");
    menuSearch_->menuAction()->setObjectName("MenuSearchItem");
    const SearchEngines& engines = sources_.searchEngines;
    for (int i = 0; i < engines.count(); ++i) {
        QAction* item = menuSearch_->addAction(fromSjis(engines.item(i).caption));
        item->setShortcut(QKeySequence::fromString(fromSjis(engines.item(i).shortCut)));
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(item);  // the shortcut works anywhere in the pane
        // The engine index is captured by value, so each item searches with its own engine.
        connect(item, &QAction::triggered, this, [this, i] { searchWeb(i); });
    }
    QAction* refresh = popup_->addAction(qj("最新の情報に更新"));
    refresh->setObjectName("MenuRefresh");
    refresh->setEnabled(sources_.readingDriver != nullptr);
    connect(refresh, &QAction::triggered, this, &GuidePane::reloadGuide);
    // The recorder submenu is rebuilt each time the popup opens, so it follows the runners'
    // current read state.
    connect(popup_, &QMenu::aboutToShow, this, &GuidePane::preparePopup);

    pCtrl_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pCtrl_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popup_->popup(pCtrl_->mapToGlobal(pos)); });
    // Sets the search items' enabled state before any popup is shown, because their shortcuts
    // already work.
    preparePopup();
}

void GuidePane::preparePopup() {
    menuRec_->clear();
    // The same condition reserveCurrent checks, so an enabled item never does nothing.
    const bool canReserve = current_ && reserveConnected();
    if (const RecorderRunners* runners = sources_.runners) {
        for (int i = 0; i < runners->count(); ++i) {
            const RecorderRunner& runner = runners->items(i);
            QAction* item = menuRec_->addAction(fromSjis(runner.recorder().name));
            item->setData(i);
            // Only a recorder whose list was read can take a reservation.
            item->setEnabled(canReserve && runner.readOk);
            connect(item, &QAction::triggered, this, [this, i] { reserveCurrent(i); });
        }
    }
    // With no runners, or none given, the submenu is disabled rather than shown empty.
    menuRec_->menuAction()->setEnabled(!menuRec_->actions().isEmpty());
    enableSearchItems();
    menuSearch_->menuAction()->setEnabled(!menuSearch_->actions().isEmpty());
}

void GuidePane::enableSearchItems() {
    // Their shortcuts work without the menu: they follow the choice, not the popup.
    if (!menuSearch_) return;
    // The loop returns early while the menu is not built, because a deletion notice can arrive
    // before buildPopup has run.
    for (QAction* item : menuSearch_->actions()) item->setEnabled(current_ != nullptr);
}
