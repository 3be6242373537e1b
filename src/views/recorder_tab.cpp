/*
 * Shows recorders' reservation lists in three widgets that share one formatting path:
 * reservationCells turns a reservation into six text cells and drawReservationCell paints one of
 * them. ReservationListPanel lists one runner's or all runners' reservations as (recorder, index)
 * references resolved against the runners at each paint. It keeps a copy of the selected
 * reservation so a refill can find it again on its new row. RecorderTab builds one such panel per
 * runner in its own tab page and rebuilds the pages when the runners change; RecorderTabBar uses a
 * single panel behind a tab bar whose first tab shows every recorder. Menu requests go through
 * ReservationCommands to the runners, and ReservationTableView shows its own copy of a list, with
 * an optional greyed line when it is empty.
 */
#include "views/recorder_tab.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "recorder/runners.h"
#include "records/reservation.h"
#include "ui/qt_text.h"

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
// Row and header height the list was laid out for; a larger font gets more.
constexpr int kMinRowHeight = 14;
// Title column width of the panels, and the least width showList gives the title column.
constexpr int kTitleWidth = 320;

// The recorder's channel as the list page showed it, or the number the channel options
// gave for it. A reservation from a file knows only the value it posts.
SjisString channelCell(const Reservation& item, bool scriptPages) {
    // A script-page recorder's channel values belong to its several media, which the frame
    // pages' coding would misread: the listed caption names the channel.
    if (scriptPages && !item.channelText.empty()) return item.channelText;
    // Examples of the number ranges: 105 gives BS5, 203 gives Line3, 12 gives CH 12. Zero means no
    // number, so the caption is shown, or failing that the posted value.
    const int n = item.channelNumber;
    if (n == 0) return item.channelText.empty() ? item.channelValue : item.channelText;
    if (n >= 100 && n <= 199) return "BS" + std::to_string(n - 100);
    if (n >= 200 && n <= 299) return "Line" + std::to_string(n - 200);
    return "CH " + std::to_string(n);
}

// Trims spaces only, at both ends; empty or all-space text gives an empty string. Example: two
// spaces, ab, one space give ab.
SjisString trimmed(const SjisString& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == SjisString::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The same listed reservation (the list may have been read again meanwhile).
bool sameListed(const Reservation& a, const Reservation& b) {
    // Compares the title, channel caption, encoder, every start field and the stop time of day.
    // The stop date and all other fields are left out, so a reread that changed only those still
    // matches.
    return a.title == b.title && a.channelText == b.channelText && a.encoder == b.encoder &&
           a.dateTimeStart.mode == b.dateTimeStart.mode &&
           a.dateTimeStart.year == b.dateTimeStart.year &&
           a.dateTimeStart.month == b.dateTimeStart.month &&
           a.dateTimeStart.day == b.dateTimeStart.day &&
           a.dateTimeStart.hour == b.dateTimeStart.hour &&
           a.dateTimeStart.minute == b.dateTimeStart.minute &&
           a.dateTimeStop.hour == b.dateTimeStop.hour &&
           a.dateTimeStop.minute == b.dateTimeStop.minute;
}

// Where `wanted` is in `list` now: at `hint` when it is still there, else its first
// occurrence; -1 when it is gone.
int relocate(const ReservationList& list, const Reservation& wanted, int hint) {
    // The hint is tried first, so among duplicates the one at the same index wins over an earlier
    // copy.
    if (hint >= 0 && hint < list.count() && sameListed(list.items(hint), wanted)) return hint;
    for (int i = 0; i < list.count(); ++i)
        if (sameListed(list.items(i), wanted)) return i;
    return -1;
}

void setUpListView(VirtualListView& view, const QFont& font) {
    view.setFont(font);
    // A font 12 high gives rows of 14 and a header of 18; smaller fonts keep the 14-pixel floor.
    const int lineHeight = QFontMetrics(font).height() + 2;
    view.setRowHeight(std::max(kMinRowHeight, lineHeight));
    view.setHeaderHeight(std::max(kMinRowHeight, lineHeight + 4));
    view.setColumns(reservationColumns(font));
}

QLabel* makeWarningLabel(QWidget& parent) {
    auto* label = new QLabel(&parent);
    label->setObjectName("LabelWarning");
    label->setWordWrap(true);
    // The warning text can be selected with the mouse, but not edited.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: #800000"));
    // Hidden until setWarning gives it text.
    label->setVisible(false);
    return label;
}

void setWarning(QLabel& label, const QString& text) {
    // A non-empty warning is stamped with the current time, as in 09:41 followed by the text; an
    // empty one clears and hides the label.
    label.setText(text.isEmpty() ? QString()
                                 : QTime::currentTime().toString(QStringLiteral("hh:mm ")) + text);
    label.setVisible(!text.isEmpty());
}

}  // namespace

std::array<SjisString, 6> reservationCells(const Reservation& item, bool scriptPages) {
    // %2.2d pads each number to two digits, so 7:05 to 8:30 gives 07:05-08:30.
    char times[32];
    std::snprintf(times, sizeof times, "%2.2d:%2.2d-%2.2d:%2.2d", item.dateTimeStart.hour,
                  item.dateTimeStart.minute, item.dateTimeStop.hour, item.dateTimeStop.minute);
    // A reservation without the execution flag shows two spaces in the first cell. Encoder 0 is
    // shown as R1.
    return {item.execution ? J("Ｖ") : SjisString("  "),
            // Wide: an encoder number read from a file may be as large as an int goes.
            "R" + std::to_string(static_cast<long long>(item.encoder) + 1),
            item.dateTimeStart.displayText("mm/dd(aaa)"), times, channelCell(item, scriptPages),
            item.title};
}

std::vector<VirtualListView::Column> reservationColumns(const QFont& font) {
    // The widths the list was laid out for at 12 pixels; a larger face widens what would
    // no longer fit.
    const QFontMetrics metrics(font);
    // Each width is the larger of its base and the sample's advance plus six pixels: if R10
    // measures 20 pixels in a large face, its column grows from 16 to 26.
    auto fit = [&metrics](int width, const QString& sample) {
        return std::max(width, metrics.horizontalAdvance(sample) + 6);
    };
    // The first two columns have no caption, and the title keeps kTitleWidth whatever the font.
    return {{QString(), fit(16, qj("Ｖ"))},
            {QString(), fit(16, QStringLiteral("R10"))},
            {qj("録画日付"), fit(104, qj("毎週日曜日"))},
            {qj("録画時刻"), fit(96, QStringLiteral("00:00-00:00"))},
            // Wide enough for a script-page recorder's own channel captions too.
            {QStringLiteral("ch"), fit(50, qj("ＮＨＫ総合Ｄ"))},
            {qj("タイトル"), kTitleWidth}};
}

// Gives the body of the delete confirmation: trimmed date, times and channel on one line, the
// title on the next, joined by CR LF.
SjisString reservationDescription(const Reservation& item, bool scriptPages) {
    const std::array<SjisString, 6> cells = reservationCells(item, scriptPages);
    return trimmed(cells[2]) + " " + cells[3] + " " + cells[4] + "\r\n" + item.title;
}

void drawReservationCell(QPainter& painter, const Reservation& item, int column, bool selected,
                         const QRect& cell, const QPalette& palette, bool scriptPages) {
    painter.fillRect(cell, selected ? palette.color(QPalette::Highlight) : QColor(Qt::white));
    // Only six columns exist; any other index leaves just the background.
    if (column < 0 || column > 5) return;
    // The selected text colour comes from the palette, beside the palette's highlight background.
    painter.setPen(selected ? palette.color(QPalette::HighlightedText) : QColor(Qt::black));
    const SjisString text = reservationCells(item, scriptPages)[static_cast<size_t>(column)];
    // The date is right-aligned in 12 characters of a fixed-width face; any other face
    // lines the dates up by aligning the trimmed text right instead.
    if (column == 2) {
        // Six pixels are kept free at the right edge of the date cell.
        painter.drawText(cell.adjusted(1, 1, -6, 0), Qt::AlignRight | Qt::AlignTop,
                         fromSjis(trimmed(text)));
        return;
    }
    painter.drawText(cell.adjusted(1, 1, 0, 0), kTextFlags, fromSjis(text));
}

// --- ReservationListPanel ----------------------------------------------------------

ReservationListPanel::ReservationListPanel(RecorderRunners& runners, QWidget* parent)
    : QWidget(parent), runners_(runners), view_(new VirtualListView(this)) {
    setObjectName("PanelRdRecList");
    view_->setObjectName("ListView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setUpListView(*view_, formFont(12));
    view_->onDrawCell = [this](QPainter& painter, int column, int row, bool selected,
                               const QRect& cell) {
        drawCell(painter, column, row, selected, cell);
    };
    // Both a moved selection and a click on a row report the selection, so clicking the already
    // selected row reports it again.
    connect(view_, &VirtualListView::selectedRowChanged, this,
            &ReservationListPanel::emitSelection);
    connect(view_, &VirtualListView::rowClicked, this, &ReservationListPanel::emitSelection);

    menu_ = new QMenu(this);
    menu_->setObjectName("PopupMenu");
    QAction* change = menu_->addAction(qj("設定変更"));
    change->setObjectName("MenuRecChange");
    QAction* remove = menu_->addAction(qj("予約削除"));
    remove->setObjectName("MenuRecDel");
    menu_->addSeparator();
    QAction* refresh = menu_->addAction(qj("最新の状態に更新"));
    refresh->setObjectName("MenuRefresh");
    connect(change, &QAction::triggered, this, &ReservationListPanel::changeRequested);
    connect(remove, &QAction::triggered, this, &ReservationListPanel::deleteRequested);
    connect(refresh, &QAction::triggered, this, &ReservationListPanel::refreshRequested);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!popupEnabled_) return;
        // A right-click on a row selects it first; one below the rows keeps the present selection.
        const int row = view_->hitRow(pos);
        if (row >= 0) view_->setItemIndex(row);
        ReservationRef ref;
        const bool any = selected(ref);
        // Change and delete are enabled only when the selection resolves to a listed reservation;
        // refresh is always left as it is.
        for (QAction* action : menu_->actions())
            if (action->objectName() != QLatin1String("MenuRefresh")) action->setEnabled(any);
        menu_->popup(view_->viewport()->mapToGlobal(pos));
    });
}

ReservationListPanel::~ReservationListPanel() = default;

void ReservationListPanel::fill(int recorderIndex) {
    recorderIndex_ = recorderIndex;
    // chosen_ holds a copy of the reservation last reported as selected; a selection counts only
    // when both it and a view row exist.
    const bool hadSelection = chosen_ != nullptr && view_->itemIndex() >= 0;
    std::vector<ReservationRef> rows;
    for (int r = 0; r < runners_.count(); ++r) {
        // A negative recorderIndex lists every runner, one after another; otherwise only that
        // runner's reservations.
        if (recorderIndex >= 0 && r != recorderIndex) continue;
        const int count = runners_.items(r).items.count();
        for (int i = 0; i < count; ++i) rows.push_back({r, i});
    }
    int reselect = -1;
    if (hadSelection) {
        // Only the same reservation: a neighbour that moved into its place must not end
        // up selected for the next delete.
        for (size_t i = 0; i < rows.size() && reselect < 0; ++i)
            if (rows[i].recorderIndex == chosenRecorder_ &&
                sameListed(*reservation(rows[i]), *chosen_))
                reselect = static_cast<int>(i);
    }
    {
        // Signals are blocked so replacing the rows and setting the index do not run emitSelection
        // partway; the outcome is reported once below.
        const QSignalBlocker blocker(view_);
        rows_ = std::move(rows);
        std::vector<const void*> data;
        data.reserve(rows_.size());
        // Each row's data points at an element of rows_, so rows_ must not be resized or replaced
        // while the view holds these pointers; the next fill replaces both together.
        for (const ReservationRef& ref : rows_) data.push_back(&ref);
        view_->setRows(std::move(data));
        // -1 when nothing matched, which leaves no row selected.
        view_->setItemIndex(reselect);
    }
    view_->viewport()->update();
    // Losing the selection is news; the same reservation on another row is not.
    if (hadSelection && reselect < 0) {
        // Reports the lost selection, which also drops chosen_.
        emitSelection();
    } else if (reselect >= 0) {
        // Its fields may have changed with the read (a detail, the active mark).
        chosen_->assign(*reservation(rows_[static_cast<size_t>(reselect)]));
    }
}

// Fails for a row outside rows_ and for a reference whose reservation is no longer in its runner's
// list; ref is written only on success.
bool ReservationListPanel::selected(ReservationRef& ref) const {
    const int row = view_->itemIndex();
    if (row < 0 || row >= rowCount()) return false;
    if (!reservation(rows_[static_cast<size_t>(row)])) return false;
    ref = rows_[static_cast<size_t>(row)];
    return true;
}

const Reservation* listedReservation(const RecorderRunners& runners, const ReservationRef& ref) {
    // Both indexes are checked, so an index past the end of either the runners or the list
    // resolves to null.
    if (ref.recorderIndex < 0 || ref.recorderIndex >= runners.count()) return nullptr;
    // The runner's copy: it changes only with a list read (which refills the lists), not
    // while the client reads the recorder again.
    const ReservationList& list = runners.items(ref.recorderIndex).items;
    if (ref.reservationIndex < 0 || ref.reservationIndex >= list.count()) return nullptr;
    return &list.items(ref.reservationIndex);
}

QString warningLine(const RecorderRunners& runners, int recorderIndex, const SjisString& text) {
    // Newlines become full-width spaces so the warning stays on one line.
    QString line = fromSjis(text).replace(QLatin1Char('\n'), qj("　"));
    // The recorder's name is prefixed only when there is more than one runner and the index is
    // valid.
    if (runners.count() > 1 && recorderIndex >= 0 && recorderIndex < runners.count())
        line.prepend(fromSjis(runners.items(recorderIndex).recorder().name) + qj("：　"));
    return line;
}

bool ReservationListPanel::scriptPages(int recorderIndex) const {
    // False for an index outside the runners, so such rows use the numbered channel coding.
    return recorderIndex >= 0 && recorderIndex < runners_.count() &&
           runners_.items(recorderIndex).client().isScriptModel();
}

const Reservation* ReservationListPanel::reservation(const ReservationRef& ref) const {
    return listedReservation(runners_, ref);
}

QStringList ReservationListPanel::rowTexts(int row) const {
    QStringList texts;
    if (row < 0 || row >= rowCount()) return texts;
    const ReservationRef& ref = rows_[static_cast<size_t>(row)];
    const Reservation* item = reservation(ref);
    if (!item) return texts;
    for (const SjisString& cell : reservationCells(*item, scriptPages(ref.recorderIndex)))
        texts << fromSjis(cell);
    // The date is trimmed here, as drawReservationCell trims it when drawing.
    texts[2] = texts[2].trimmed();
    return texts;
}

void ReservationListPanel::drawCell(QPainter& painter, int column, int row, bool selected,
                                    const QRect& cell) {
    const Reservation* item =
        row >= 0 && row < rowCount() ? reservation(rows_[static_cast<size_t>(row)]) : nullptr;
    // A reference that no longer resolves paints a plain white cell.
    if (!item) {
        painter.fillRect(cell, Qt::white);
        return;
    }
    drawReservationCell(painter, *item, column, selected, cell, view_->palette(),
                        scriptPages(rows_[static_cast<size_t>(row)].recorderIndex));
}

void ReservationListPanel::emitSelection() {
    ReservationRef ref;
    if (selected(ref)) {
        // Allocated on first use and then reused; assign copies the fields, so the copy survives
        // rereads of the runner's list.
        if (!chosen_) chosen_ = std::make_unique<Reservation>();
        chosen_->assign(*reservation(ref));
        chosenRecorder_ = ref.recorderIndex;
    } else {
        // With no valid selection the default reference is sent and the kept copy dropped, so the
        // next fill has nothing to reselect.
        ref = {};
        chosen_.reset();
        chosenRecorder_ = -1;
    }
    emit selectionChanged(ref);
}

// --- ReservationCommands -----------------------------------------------------------

bool ReservationCommands::deleteReservation(const ReservationRef& ref) {
    if (ref.recorderIndex < 0 || ref.recorderIndex >= runners_.count()) return false;
    const ReservationList& before = runners_.items(ref.recorderIndex).items;
    if (ref.reservationIndex < 0 || ref.reservationIndex >= before.count()) return false;
    // A copy is taken before the modal box, during which the list may be read again and the
    // original moved or freed.
    Reservation chosen;
    chosen.assign(before.items(ref.reservationIndex));
    const bool scriptPages = runners_.items(ref.recorderIndex).client().isScriptModel();
    const SjisString text =
        J("この予約を解除しますか？") + "\r\n\r\n" + reservationDescription(chosen, scriptPages);
    // Any answer but Yes cancels without touching the recorder.
    if (messages_.show(MsgKind::Confirmation, text, "Tavimora") != MsgResult::Yes) return false;
    // While the box was open the list may have been read again (or the runners made
    // anew): delete what the user saw, wherever it is now, and nothing when it is gone.
    if (ref.recorderIndex >= runners_.count()) return false;
    RecorderRunner& runner = runners_.items(ref.recorderIndex);
    // The hint is the index the user chose; if the list changed, the first matching reservation is
    // deleted instead, and none when no reservation matches.
    const int index = relocate(runner.items, chosen, ref.reservationIndex);
    if (index < 0) return false;
    // A recorder busy with another job refuses; its progress message says what it does.
    return runner.startDelete(index);
}

bool ReservationCommands::changeReservation(const ReservationRef& ref) {
    if (ref.recorderIndex < 0 || ref.recorderIndex >= runners_.count()) return false;
    if (ref.reservationIndex < 0 ||
        ref.reservationIndex >= runners_.items(ref.recorderIndex).items.count())
        return false;
    // Only the indexes are checked before the detail is read; no confirmation is asked.
    return runners_.readDetail(ref.recorderIndex, ref.reservationIndex);
}

void ReservationCommands::refreshAll() {
    // The runners are rebuilt before all are refreshed, so the refresh goes to the new set.
    runners_.rebuild();
    runners_.refreshAll();
}

// --- RecorderTab -------------------------------------------------------------------

RecorderTab::RecorderTab(RecorderRunners& runners, IMessageBox& messages, QWidget* parent)
    : QWidget(parent), runners_(runners), commands_(runners, messages) {
    setObjectName("PanelRdList");
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PCtrlRd");
    warning_ = makeWarningLabel(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_, 1);
    layout->addWidget(warning_);
    // Any change of the runners replaces every page, because pages hold references by runner
    // index.
    runners_.onChanged = [this](RecorderRunners&) { rebuildPages(); };
    // Switching tabs reports the new page's selection, or a default reference when it has none.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        ReservationRef ref;
        if (!selectedReservation(ref)) ref = {};
        emit reservationSelected(ref);
    });
}

// Unhooked here because the callback captures this.
RecorderTab::~RecorderTab() { runners_.onChanged = nullptr; }

void RecorderTab::rebuildPages() {
    // The pages hold rows of the runners that were: they go with them.
    while (tabs_->count() > 0) {
        // Each page is removed and deleted, taking its inner tab widget and list panel with it.
        QWidget* page = tabs_->widget(0);
        tabs_->removeTab(0);
        delete page;
    }
    for (int i = 0; i < runners_.count(); ++i) {
        auto* page = new QWidget(tabs_);
        page->setObjectName(QStringLiteral("PanelRdData%1").arg(i));
        auto* inner = new QTabWidget(page);
        inner->setObjectName("PCtrlRdData");
        auto* list = new ReservationListPanel(runners_, inner);
        list->setPopupEnabled(true);
        // The inner tab widget holds only the reservation list.
        inner->addTab(list, QStringLiteral("ruzo"));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(inner);
        tabs_->addTab(page, fromSjis(runners_.items(i).recorder().name));
        // Filled with runner i alone.
        list->fill(i);
        connect(list, &ReservationListPanel::selectionChanged, this,
                &RecorderTab::reservationSelected);
        // Runs a command on the list's current selection after clearing the warning; without a
        // valid selection nothing happens, and the command's result is not used.
        auto act = [this, list](auto command) {
            ReservationRef ref;
            if (!list->selected(ref)) return;
            setWarning(*warning_, {});
            (commands_.*command)(ref);
        };
        connect(list, &ReservationListPanel::deleteRequested, this,
                [act] { act(&ReservationCommands::deleteReservation); });
        connect(list, &ReservationListPanel::changeRequested, this,
                [act] { act(&ReservationCommands::changeReservation); });
        // Queued: rebuilding the runners makes these pages anew under the menu.
        connect(
            list, &ReservationListPanel::refreshRequested, this,
            [this] {
                setWarning(*warning_, {});
                commands_.refreshAll();
                emit runnersRebuilt();
            },
            Qt::QueuedConnection);
    }
}

void RecorderTab::recorderListChanged(int recorderIndex) {
    // A change in the number of runners rebuilds all pages before the one for recorderIndex is
    // looked up.
    if (pageCount() != runners_.count()) rebuildPages();
    ReservationListPanel* list = panelAt(recorderIndex);
    if (!list) return;
    // Refills the page and brings it to the front.
    list->fill(recorderIndex);
    tabs_->setCurrentIndex(recorderIndex);
}

int RecorderTab::pageCount() const { return tabs_->count(); }

ReservationListPanel* RecorderTab::panelAt(int index) const {
    if (index < 0 || index >= tabs_->count()) return nullptr;
    // The panel sits inside the page's inner tab widget, so it is searched for among the page's
    // descendants.
    return tabs_->widget(index)->findChild<ReservationListPanel*>();
}

ReservationListPanel& RecorderTab::page(int index) {
    ReservationListPanel* list = panelAt(index);
    // A missing page ends the program through qFatal instead of returning a null reference.
    if (!list) qFatal("RecorderTab: no page %d", index);
    return *list;
}

bool RecorderTab::selectedReservation(ReservationRef& ref) const {
    const ReservationListPanel* list = panelAt(tabs_->currentIndex());
    return list && list->selected(ref);
}

void RecorderTab::showWarning(const QString& text) { setWarning(*warning_, text); }

// --- RecorderTabBar ----------------------------------------------------------------

RecorderTabBar::RecorderTabBar(RecorderRunners& runners, IMessageBox& messages, QWidget* parent)
    : QWidget(parent), runners_(runners), commands_(runners, messages) {
    setObjectName("TabCtrlRd");
    tabBar_ = new QTabBar(this);
    tabBar_->setObjectName("TabBarRd");
    tabBar_->setExpanding(false);
    tabBar_->setDrawBase(true);
    list_ = new ReservationListPanel(runners, this);
    // Sets the list in a 16-pixel face, which also resets its row heights and columns.
    setUpListView(list_->listView(), formFont(16));
    warning_ = makeWarningLabel(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabBar_);
    layout->addWidget(list_, 1);
    layout->addWidget(warning_);
    // Changing tab refills the one list with that tab's recorders.
    connect(tabBar_, &QTabBar::currentChanged, this, &RecorderTabBar::showTab);
    connect(list_, &ReservationListPanel::selectionChanged, this,
            &RecorderTabBar::reservationSelected);
}

void RecorderTabBar::rebuildTabs() {
    {
        // Blocked so removing and re-adding tabs does not refill the list once per change; showTab
        // runs once afterwards.
        const QSignalBlocker blocker(tabBar_);
        const int current = tabBar_->currentIndex();
        while (tabBar_->count() > 0) tabBar_->removeTab(0);
        // Tab 0 lists all recorders, tab i + 1 runner i.
        tabBar_->addTab(qj("すべて"));
        for (int i = 0; i < runners_.count(); ++i)
            tabBar_->addTab(fromSjis(runners_.items(i).recorder().name));
        // The previous tab stays current while it still exists, else the first: with two runners
        // (three tabs) and tab 4 current before, tab 0 is shown.
        tabBar_->setCurrentIndex(current >= 0 && current < tabBar_->count() ? current : 0);
    }
    // A bar not on screen yet does not tell the layout that it has grown.
    tabBar_->updateGeometry();
    showTab(tabBar_->currentIndex());
}

void RecorderTabBar::showTab(int tab) {
    if (tab < 0) return;
    // Tab 0 passes -1, which fill takes as every runner.
    list_->fill(tab - 1);
    list_->show();
}

void RecorderTabBar::recorderListChanged(int recorderIndex) {
    // One tab more than runners is expected; any other count rebuilds the tabs, which also refills
    // the list.
    if (tabBar_->count() != runners_.count() + 1) {
        rebuildTabs();
        return;
    }
    const int shown = list_->shownRecorder();
    // Otherwise the list is refilled only when its recorder is negative or is the one whose list
    // changed.
    if (shown < 0 || shown == recorderIndex) list_->refill();
}

void RecorderTabBar::showWarning(const QString& text) { setWarning(*warning_, text); }

// --- ReservationTableView ----------------------------------------------------------

ReservationTableView::ReservationTableView(QWidget* parent)
    : QWidget(parent),
      view_(new VirtualListView(this)),
      items_(std::make_unique<ReservationList>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setObjectName("ListView");
    setUpListView(*view_, font());
    view_->onDrawCell = [this](QPainter& painter, int column, int row, bool selected,
                               const QRect& cell) {
        // A null row is the empty-text line; rows past the end are painted the same way.
        const void* data = row >= 0 && row < view_->rowCount() ? view_->rowData(row) : nullptr;
        if (!data) {
            // The empty line spans the row, greyed like a disabled entry.
            painter.fillRect(cell, Qt::white);
            painter.setPen(view_->palette().color(QPalette::Disabled, QPalette::Text));
            painter.drawText(cell.adjusted(2, 1, 0, 0), kTextFlags, emptyText_);
            return;
        }
        // Every other row points into items_, the list copy this view owns.
        drawReservationCell(painter, *static_cast<const Reservation*>(data), column, selected, cell,
                            view_->palette(), scriptPages_);
    };
}

ReservationTableView::~ReservationTableView() = default;

void ReservationTableView::showList(const ReservationList& list, const QString& emptyText,
                                    bool scriptPages) {
    // The list is copied, so the rows stay valid whatever becomes of the caller's list.
    scriptPages_ = scriptPages;
    auto copy = std::make_unique<ReservationList>();
    copy->assignFrom(list);
    emptyText_ = emptyText;
    // A span left by an earlier empty line is dropped before new rows go in.
    view_->clearSpans();
    std::vector<const void*> rows;
    // Beside another list in a window of its own: the date, time and channel columns
    // take what their texts need, and the title column the longest title.
    const QFontMetrics metrics(view_->font());
    std::array<int, 6> widths{};
    for (int i = 0; i < copy->count(); ++i) {
        rows.push_back(&copy->items(i));
        const std::array<SjisString, 6> cells = reservationCells(copy->items(i), scriptPages);
        // Only columns 2 to 5 are measured, from their trimmed texts.
        for (size_t c = 2; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(fromSjis(trimmed(cells[c]))));
    }
    // An empty list with empty text shows no rows at all; with text, a single null row.
    if (rows.empty() && !emptyText.isEmpty()) rows.push_back(nullptr);
    view_->setRows(std::move(rows));
    // The pointers just set point into copy's items, which keep their place when the unique_ptr
    // moves. The previous list is freed only now, after the view no longer points at it.
    items_ = std::move(copy);
    // The empty line spans all six columns.
    if (view_->rowCount() == 1 && !view_->rowData(0)) view_->setSpan(0, 0, 1, 6);
    // Columns 2 to 4 are resized only when there are reservations, each to its widest text or its
    // caption, whichever is wider, plus ten pixels.
    for (int c = 2; items_->count() > 0 && c < 5; ++c) {
        const QString caption = view_->model()->headerData(c, Qt::Horizontal).toString();
        view_->setColumnWidth(
            c, std::max(widths[static_cast<size_t>(c)], metrics.horizontalAdvance(caption)) + 10);
    }
    // The title column takes the widest title plus eight, never less than kTitleWidth: a widest
    // title of 400 pixels gives 408, an empty list 320.
    view_->setColumnWidth(5, std::max(kTitleWidth, widths[5] + 8));
    view_->viewport()->update();
}

void ReservationTableView::clear() {
    view_->clearSpans();
    // Rows are cleared before the old list is freed, so the view never holds pointers into freed
    // reservations.
    view_->clearRows();
    items_ = std::make_unique<ReservationList>();
}

bool ReservationTableView::showsEmptyLine() const {
    // True only when the single row is the null empty-text row.
    return view_->rowCount() == 1 && !view_->rowData(0);
}

QStringList ReservationTableView::rowTexts(int row) const {
    QStringList texts;
    if (row < 0 || row >= view_->rowCount()) return texts;
    const void* data = view_->rowData(row);
    // The empty line yields its text alone, not six cells.
    if (!data) return {emptyText_};
    for (const SjisString& cell :
         reservationCells(*static_cast<const Reservation*>(data), scriptPages_))
        texts << fromSjis(cell);
    // The date is trimmed to match how it is drawn.
    texts[2] = texts[2].trimmed();
    return texts;
}
