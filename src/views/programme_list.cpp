/*
 * Shows the guide cache's programmes that pass a filter as rows of a virtual list, sorted by the
 * chosen key. Filling runs in two stages: firstPage scans only until a screenful plus one row is
 * accepted, then a single-shot timer runs fillStep. Each fillStep takes up to kFillBatch more
 * accepted programmes from scanPosition_ and merges them into the sorted rows, until the guide is
 * exhausted. Guide additions resume the timer, deletions remove a row or clear everything, and
 * filter or sort changes restart from the first programme. Rows hold pointers into the guide
 * cache, and cell text is read from those programmes at each paint.
 */
#include "views/programme_list.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "base/sjis_text.h"
#include "guide/guide_cache.h"
#include "records/channel_table.h"
#include "records/list_columns.h"
#include "records/programme.h"
#include "records/recorders.h"
#include "ui/qt_text.h"
#include "views/mark_drawing.h"
#include "views/virtual_list_view.h"

namespace {

// The header and row height the list was laid out for; a larger font gets more.
constexpr int kMinRowHeight = 13;

// Reads a colour packed with red in the lowest byte, green in the next and blue in the third; for
// example 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor fromBgr(Colour colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

const QString& fullWidthSpace() {
    // Built once and shared by every call; cellText returns it as the text of the reserved and
    // extended columns when there is no mark.
    static const QString space = qj("　");
    return space;
}

// Day, weekday, closing bracket: drawn one after another, only the weekday coloured.
std::array<QString, 3> datePieces(const ProgrammeTime& start) {
    // Indexed by dayOfWeek() - 1, so a value of 1 takes the first name and 7 the last; drawCell
    // paints 1 red and 7 blue.
    static const std::array<QString, 7> weekdays{qj("日"), qj("月"), qj("火"), qj("水"),
                                                 qj("木"), qj("金"), qj("土")};
    // Any weekday outside 1 to 7 leaves the middle piece empty rather than indexing out of range.
    // The day is padded to two digits, so day 5 gives "05" before the day mark.
    const int weekday = start.dayOfWeek();
    return {QStringLiteral("%1").arg(start.day, 2, 10, QLatin1Char('0')) + qj("日("),
            weekday >= 1 && weekday <= 7 ? weekdays[static_cast<size_t>(weekday - 1)] : QString(),
            QStringLiteral(")")};
}

// Guide text for a cell. A text cut inside its last double-byte character (a lone lead
// byte at the end) loses that half rather than showing a replacement mark.
QString cellSjis(std::string_view text) {
    // Steps one character at a time, two bytes for a lead byte and one otherwise, so i passes the
    // end only when the final lead byte has no trail byte. Example: bytes A, B, lead: i goes 0, 1,
    // 2, 4, and 4 > 3 drops the lead byte.
    size_t i = 0;
    while (i < text.size()) i += isLeadByte(text.substr(i)) ? 2 : 1;
    if (i > text.size()) text.remove_suffix(1);
    return fromSjis(text);
}

// `text` cut to `width` pixels: whole characters and an ellipsis when it is wider.
QString fitted(const QFontMetrics& metrics, QString text, int width) {
    // A negative width, from a column narrower than the one-pixel inset, is treated as zero.
    width = std::max(0, width);
    // No character is narrower than a pixel, so what lies beyond `width` characters
    // never shows: a 5,000-character title is not laid out in full at every paint.
    if (text.size() > width + 1) {
        // Example: width 10 keeps 11 characters, one more than can show, so elidedText still sees
        // an overflow and adds the ellipsis.
        text.truncate(width + 1);
        // A high surrogate left without its low half by the cut is dropped, so no split character
        // reaches the layout.
        if (text.back().isHighSurrogate()) text.chop(1);
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

}  // namespace

// Each case is a plain less or greater on one field, or compareByStartAndChannel below zero, so
// programmes equal under the key return false both ways, as the stable sort and merge in
// mergeBatch expect.
bool sortsBefore(const Programme& a, const Programme& b, ProgrammeSortKey key) {
    switch (key) {
        case ProgrammeSortKey::StartThenChannel:
            return Programme::compareByStartAndChannel(a, b) < 0;
        case ProgrammeSortKey::Title:
            // std::string compares bytes as unsigned, the order CP932 text sorts in.
            return a.title < b.title;
        case ProgrammeSortKey::Channel:
            return a.channel < b.channel;
        case ProgrammeSortKey::EpisodeAscending:
            return a.episodeNumber < b.episodeNumber;
        case ProgrammeSortKey::EpisodeDescending:
            return a.episodeNumber > b.episodeNumber;
        case ProgrammeSortKey::Genre:
            return a.genreText < b.genreText;
    }
    // Reached only for a value outside the enumerators; then every programme compares equal.
    return false;
}

ProgrammeListPanel::ProgrammeListPanel(const ProgrammeListSources& sources, QWidget* parent)
    : QWidget(parent),
      sources_(sources),
      filter_(sources.genres, sources.timeBands),
      view_(new VirtualListView(this)) {
    setObjectName("PanelTvGuideList");
    view_->setObjectName("ListView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setWheelStep(kWheelStep);
    view_->setFont(formFont(sources_.columns.listFontSize));
    // Rows are the font's line height plus two pixels and the header four more, never below
    // kMinRowHeight: a font 16 high gives rows of 18 and a header of 22, one 9 high gives 13 and
    // 15.
    const int lineHeight = QFontMetrics(view_->font()).height() + 2;
    view_->setRowHeight(std::max(kMinRowHeight, lineHeight));
    view_->setHeaderHeight(std::max(kMinRowHeight, lineHeight + 4));
    // The view holds only row pointers; every cell is painted by drawCell from the programme its
    // row points at.
    view_->onDrawCell = [this](QPainter& painter, int column, int row, bool selected,
                               const QRect& cell) {
        drawCell(painter, column, row, selected, cell);
    };

    connect(view_, &VirtualListView::selectedRowChanged, this,
            [this] { emit programmeSelected(selected()); });
    // The other view may have chosen another programme since this row was selected.
    connect(view_, &VirtualListView::selectedRowPressed, this,
            [this] { emit programmeSelected(selected()); });
    // A double-click outside the rows, such as row -1 or past the end, activates nothing.
    connect(view_, &VirtualListView::rowDoubleClicked, this, [this](int row) {
        if (row >= 0 && row < rowCount()) emit programmeActivated(programmeAt(row));
    });
    connect(view_, &VirtualListView::columnClicked, this, &ProgrammeListPanel::columnClick);
    connect(view_, &VirtualListView::columnResized, this, &ProgrammeListPanel::storeColumnWidths);

    // Any filter change throws the rows away and scans the guide from its start, since programmes
    // rejected before may now pass.
    filter_.onChange = [this](ProgrammeFilter&) { restart(); };

    // Single-shot: fillStep re-arms it only while work remains, so an idle list runs no timer.
    fillTimer_.setInterval(kFillIntervalMs);
    fillTimer_.setSingleShot(true);
    connect(&fillTimer_, &QTimer::timeout, this, &ProgrammeListPanel::fillStep);

    // An addition is not inserted directly: the next fillStep resumes from scanPosition_ and picks
    // up whatever lies at or beyond it.
    added_.onReceive = [this](ProgrammeReceiver&, Programme*) {
        pending_ = true;
        startFillTimer();
    };
    added_.setSender(&sources_.guide.onItemAdded);
    deleted_.onReceive = [this](ProgrammeReceiver&, Programme* item) {
        // A single deleted programme loses only its row, found by the pointer the row holds.
        if (item) {
            view_->removeRow(view_->indexOfData(item));
            return;
        }
        // The cache was cleared: every row points at a freed programme. Start over
        // with what the cache gets next.
        view_->clearRows();
        scanPosition_ = 0;
        // If the cleared cache already holds programmes again, scanning from zero picks them up;
        // an empty cache leaves the fill idle until the next addition.
        pending_ = sources_.guide.count() > 0;
        if (pending_) startFillTimer();
    };
    deleted_.setSender(&sources_.guide.onItemDeleted);

    // Columns must exist before the first paint; firstPage rebuilds them again.
    rebuildColumns();
}

ProgrammeListPanel::~ProgrammeListPanel() = default;

int ProgrammeListPanel::rowCount() const { return view_->rowCount(); }

const Programme* ProgrammeListPanel::programmeAt(int row) const {
    // Each untyped row pointer points at a programme of the guide cache.
    return view_->rowItem<Programme>(row);
}

const Programme* ProgrammeListPanel::selected() const {
    // A selection index beyond the rows, as after the rows shrink, reports none.
    const int row = view_->itemIndex();
    return row >= 0 && row < rowCount() ? programmeAt(row) : nullptr;
}

void ProgrammeListPanel::restart() {
    // Clearing first means the view holds no rows while firstPage rebuilds the columns and takes
    // its first screenful from the guide's start.
    view_->clearRows();
    scanPosition_ = 0;
    firstPage();
}

void ProgrammeListPanel::firstPage() {
    // Hidden while it changes, so the first screenful appears in one piece.
    setUpdatesEnabled(false);
    rebuildColumns();
    const GuideCache& guide = sources_.guide;
    // One row more than fits, so the list can scroll as soon as it appears. Example: 30 visible
    // rows stop the scan at the 31st accepted programme.
    const int wanted = view_->visibleRows() + 1;
    std::vector<const Programme*> batch;
    int i = 0;
    for (; i < guide.count() && static_cast<int>(batch.size()) < wanted; ++i)
        if (filter_.accepts(guide.item(i))) batch.push_back(&guide.item(i));
    std::vector<const void*> rows;
    // The rows start empty here, so the merge only sorts this first batch.
    mergeBatch(rows, std::move(batch));
    view_->setRows(std::move(rows));
    view_->setTopRow(0);
    // The timer resumes from the first programme not yet examined. pending_ is set even when the
    // scan reached the end; the first fillStep then finds nothing and clears it.
    scanPosition_ = i;
    pending_ = true;
    setUpdatesEnabled(true);
    startFillTimer();
}

void ProgrammeListPanel::fillStep() {
    // Stopped first so the startFillTimer call at the end re-arms it even if another call started
    // it meanwhile.
    fillTimer_.stop();
    if (!pending_) return;
    const GuideCache& guide = sources_.guide;
    std::vector<const Programme*> batch;
    // Clamped because the guide may have shrunk since the last step.
    int i = std::min(scanPosition_, guide.count());
    // kFillBatch counts accepted programmes, not examined ones, so a strict filter may scan far in
    // one step.
    for (; i < guide.count() && static_cast<int>(batch.size()) < kFillBatch; ++i)
        if (filter_.accepts(guide.item(i))) batch.push_back(&guide.item(i));
    // Example: 2,500 programmes, all accepted, 31 taken by firstPage: steps end at 1,031, 2,031
    // and 2,500, the last clearing pending_, about one and a half seconds at the default interval.
    scanPosition_ = i;
    // Unlike a plain "one batch per announcement", keep going until the guide is
    // exhausted: a large guide needs many batches after a single restart.
    pending_ = scanPosition_ < guide.count();
    if (!batch.empty()) {
        // The view's rows are copied, merged and set back whole, so the batch lands at its sorted
        // places rather than at the end.
        std::vector<const void*> rows = view_->rows();
        mergeBatch(rows, std::move(batch));
        view_->setRows(std::move(rows));
    }
    if (pending_) startFillTimer();
}

void ProgrammeListPanel::startFillTimer() {
    // An active timer is left alone, so a stream of additions does not keep postponing the next
    // step.
    if (!fillTimer_.isActive()) fillTimer_.start();
}

void ProgrammeListPanel::mergeBatch(std::vector<const void*>& rows,
                                    std::vector<const Programme*> batch) const {
    if (batch.empty()) return;
    // One by one, each new programme goes before the rows it sorts equal to, so among
    // equals the one examined last comes first: reverse, then sort stably, then merge
    // with the new ones taking precedence over equal old ones.
    const ProgrammeSortKey key = sortKey_;
    // Example: new A1 then A2 sort equal to an old A0. Reversing gives A2, A1, and the stable sort
    // keeps that order. The merge yields A2, A1, A0, as inserting A1 and then A2, each before its
    // equals, would.
    std::reverse(batch.begin(), batch.end());
    auto less = [key](const void* a, const void* b) {
        return sortsBefore(*static_cast<const Programme*>(a), *static_cast<const Programme*>(b),
                           key);
    };
    std::stable_sort(batch.begin(), batch.end(), less);
    std::vector<const void*> merged;
    merged.reserve(rows.size() + batch.size());
    // On ties std::merge takes from its first range, which is why the batch is passed first.
    std::merge(batch.begin(), batch.end(), rows.begin(), rows.end(), std::back_inserter(merged),
               less);
    rows = std::move(merged);
}

void ProgrammeListPanel::columnClick(int position) {
    const ListColumns& columns = sources_.columns.columns;
    if (position < 0 || position >= columns.count()) return;
    // Only the low seven bits of mode name the column kind.
    switch (columns.item(position).mode & 0x7F) {
        case kColumnDate:
        case kColumnStart:
            sortKey_ = ProgrammeSortKey::StartThenChannel;
            break;
        case kColumnChannel:
            sortKey_ = ProgrammeSortKey::Channel;
            break;
        case kColumnTitle:
            sortKey_ = ProgrammeSortKey::Title;
            break;
        case kColumnEpisodeNumber:
            // A second click turns the order round.
            sortKey_ = sortKey_ == ProgrammeSortKey::EpisodeAscending
                           ? ProgrammeSortKey::EpisodeDescending
                           : ProgrammeSortKey::EpisodeAscending;
            break;
        case kColumnGenre:
            sortKey_ = ProgrammeSortKey::Genre;
            break;
        // A click on any other column, such as the marks, changes nothing and keeps the rows.
        default:
            return;
    }
    // A new order is applied by scanning the whole guide again, not by reordering the present
    // rows.
    restart();
}

// Marks are read from each programme's status while painting, so a change of marks needs only a
// repaint.
void ProgrammeListPanel::refreshMarks() { view_->viewport()->update(); }

void ProgrammeListPanel::rebuildColumns() {
    const ListColumns& columns = sources_.columns.columns;
    std::vector<VirtualListView::Column> viewColumns;
    for (int i = 0; i < columns.count(); ++i)
        viewColumns.push_back({fromSjis(columns.item(i).caption), columns.item(i).width});
    view_->setColumns(std::move(viewColumns));
}

void ProgrammeListPanel::storeColumnWidths() {
    ListColumns& columns = sources_.columns.columns;
    // Bounded by both counts, as the view's columns may differ from a column set that changed
    // since rebuildColumns.
    for (int i = 0; i < std::min(columns.count(), view_->columnCount()); ++i)
        columns.item(i).width = view_->columnWidth(i);
}

QString ProgrammeListPanel::cellText(int row, int column) const {
    const ListColumns& columns = sources_.columns.columns;
    // Out-of-range rows and columns give an empty text, as does any column kind not listed below.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns.count()) return {};
    const Programme& p = *programmeAt(row);
    switch (columns.item(column).mode & 0x7F) {
        case kColumnReserved: {
            const Recorders& recorders = sources_.recorders;
            // The mark needs a recorder index inside the recorder table; otherwise the cell falls
            // back to the full-width space.
            if (p.reserved && p.reservedRecorder >= 0 && p.reservedRecorder < recorders.count())
                return cellSjis(recorders.item(p.reservedRecorder).markText);
            return fullWidthSpace();
        }
        case kColumnExtended:
            return p.status.value(MarkExtended) ? qj("延") : fullWidthSpace();
        case kColumnDate: {
            const auto pieces = datePieces(p.dateTimeStart);
            return pieces[0] + pieces[1] + pieces[2];
        }
        case kColumnStart:
            return QStringLiteral("%1:%2")
                .arg(p.dateTimeStart.hour, 2, 10, QLatin1Char('0'))
                .arg(p.dateTimeStart.minute, 2, 10, QLatin1Char('0'));
        case kColumnLength:
            // Minutes are right-aligned in four places: 90 gives two spaces before 90, so lengths
            // line up down the column.
            return QStringLiteral("%1").arg(p.durationMinutes(), 4) + qj("分");
        case kColumnChannel:
            if (p.channel >= 0 && p.channel < sources_.channels.count())
                return cellSjis(sources_.channels.item(p.channel).name);
            return {};
        case kColumnTitle:
            return cellSjis(p.title);
        case kColumnEpisodeNumber:
            // Zero or negative episode values leave the cell empty.
            return p.episodeNumber > 0 ? QString::number(p.episodeNumber) : QString();
        case kColumnEpisodeCount:
            return p.episodeCount > 0 ? QString::number(p.episodeCount) : QString();
        case kColumnGenre:
            return cellSjis(p.genreText);
        default:
            return {};
    }
}

QString ProgrammeListPanel::shownText(int row, int column) const {
    // Checked here because columnWidth needs a column the view has; cellText checks the row and
    // the column set.
    if (column < 0 || column >= view_->columnCount()) return {};
    // One pixel less than the column, matching the one-pixel left inset drawCell draws into, so
    // this gives what a cell of full column width shows.
    return fitted(QFontMetrics(view_->font()), cellText(row, column),
                  view_->columnWidth(column) - 1);
}

void ProgrammeListPanel::drawCell(QPainter& painter, int column, int row, bool selected,
                                  const QRect& cell) {
    // The background is filled before the range check, so a row without a programme paints blank.
    const QColor background =
        selected ? view_->palette().color(QPalette::Highlight) : QColor(Qt::white);
    const QColor text = selected ? QColor(Qt::white) : QColor(Qt::black);
    painter.fillRect(cell, background);
    const ListColumns& columns = sources_.columns.columns;
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns.count()) return;
    const Programme& p = *programmeAt(row);
    // Text starts one pixel in and one down from the cell corner.
    const QRect textRect = cell.adjusted(1, 1, 0, 0);
    constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    switch (columns.item(column).mode & 0x7F) {
        case kColumnReserved: {
            const Recorders& recorders = sources_.recorders;
            const bool marked =
                p.reserved && p.reservedRecorder >= 0 && p.reservedRecorder < recorders.count();
            // A valid reservation draws in its recorder's mark colour, stored with red in the low
            // byte.
            painter.setPen(marked ? fromBgr(recorders.item(p.reservedRecorder).markColour) : text);
            painter.drawText(
                textRect, kTextFlags,
                fitted(painter.fontMetrics(), cellText(row, column), textRect.width()));
            break;
        }
        case kColumnDate: {
            const auto pieces = datePieces(p.dateTimeStart);
            const int weekday = p.dateTimeStart.dayOfWeek();
            QColor weekdayColour = text;
            // A selected row draws the weekday in the row's text colour; otherwise weekday 1 is
            // red and 7 blue.
            if (!selected && weekday == 1) weekdayColour = QColor(0xFF, 0, 0);
            if (!selected && weekday == 7) weekdayColour = QColor(0, 0, 0xFF);
            int x = textRect.left();
            for (size_t i = 0; i < pieces.size(); ++i) {
                painter.setPen(i == 1 ? weekdayColour : text);
                // Each piece may use all the space left up to the cell's right edge.
                const QRect piece(x, textRect.top(), textRect.right() - x + 1, textRect.height());
                // In a narrow column the piece that does not fit ends the text.
                const QString shown = fitted(painter.fontMetrics(), pieces[i], piece.width());
                painter.drawText(piece, kTextFlags, shown);
                if (shown != pieces[i]) break;
                // x advances by the full width of the piece, so the next piece starts where this
                // one ended.
                x += painter.fontMetrics().horizontalAdvance(pieces[i]);
            }
            break;
        }
        case kColumnMarks:
            // Marks are drawn as shapes; cellText gives this column no text.
            drawMarks(painter, cell, p.status, selected, background, 1, 1);
            break;
        // The extended mark and the remaining text columns draw in the row's text colour.
        default:
            painter.setPen(text);
            painter.drawText(
                textRect, kTextFlags,
                fitted(painter.fontMetrics(), cellText(row, column), textRect.width()));
            break;
    }
}
