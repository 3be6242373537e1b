/*
 * Builds a panel that pairs each visible channel of the configuration's table with a line of one
 * recorder. Each pair shows as one fixed-width text row in a list, and is edited through a single
 * combo box moved over the clicked row. bind resets everything through unbind, then collects the
 * row pairs, fills the combo box once, draws the rows and adds a "set all" combo per kind below
 * the list. Frame-page recorders store a coded channel number in `line`, while script-page
 * recorders store an index into the copied recorder entries in `lineXd`, and `script_` picks which
 * scheme every read, write and label uses. `editing_` holds the row the combo box is over, or -1.
 */
#include "setup/channel_assignment.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <string_view>

#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/recorders.h"
#include "records/reservation.h"
#include "ui/qt_text.h"

namespace {

// Value of the linkage choice; being above 299 it falls in none of recorderChannelName's numeric
// ranges, and that function tests for it before them.
constexpr int kCsLinkage = 1001;
// Shared by each set-all panel and its label; the combo box sits 4 pixels in from top and bottom
// (height minus 8).
constexpr int kSetAllHeight = 30;

// Left-justified in `width` bytes, never cut.
SjisString padded(const SjisString& text, size_t width) {
    SjisString out = text;
    // Width counts bytes, so a full-width character takes two; "CH4" at width 6 becomes "CH4" plus
    // three spaces, and a longer text comes back unchanged.
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

// Kinds 1 to 3 name the set-all labels; any other kind gives an empty name, so its label would
// show only the suffix.
SjisString kindName(int kind) {
    switch (kind) {
        case 1:
            return J("スカパー");
        case 2:
            return J("110℃CS");
        case 3:
            return J("BSデジタル");
        default:
            return {};
    }
}

SjisString bandPrefix(int tag) {
    // Slot 0 is an empty placeholder so tags 1 to 5 index the array directly; the prefixes are
    // padded with spaces to a common width so the names after them start in one column.
    static const std::array<const char*, 6> prefixes = {"",       "地上A ", "BS-A  ",
                                                        "地上D ", "BS-D  ", "CS110 "};
    // Tag 0, negative tags and tags above 5 all get no prefix.
    return tag >= 1 && tag <= 5 ? J(prefixes[static_cast<size_t>(tag)]) : SjisString();
}

QFont rowFont() {
    // The rows line up in columns: a face with fixed widths, full-width twice a half.
    QFont font = formFont(14);
    // Families are tried in order; the style hint and fixed pitch keep a fixed-width face when
    // none of them is installed.
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                      QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

}  // namespace

// Maps the coded values that fillDropDown stores: 107 gives "BS7" (value minus 100), 201 gives "
// L1" (value minus 200, with the same leading space as the combo's labels), 42 gives "CH42";
// anything outside the ranges, such as 300, is printed as its number.
SjisString recorderChannelName(int value) {
    if (value == 0) return J("指定無し");
    if (value == kCsLinkage) return J("CS連動");
    if (value >= 1 && value <= 99) return "CH" + std::to_string(value);
    if (value >= 100 && value <= 199) return "BS" + std::to_string(value - 100);
    if (value >= 200 && value <= 299) return " L" + std::to_string(value - 200);
    return std::to_string(value);
}

SjisString scriptChannelName(const SjisString& text) {
    static const std::array<std::pair<const char*, const char*>, 23> stations = {{
        {"BS101", "ＮＨＫ　ＢＳ１"},
        {"BS102", "ＮＨＫ　ＢＳ２"},
        {"BS103", "ＮＨＫハイビジョン"},
        {"BS141", "ＢＳ日テレ１"},
        {"BS142", "ＢＳ日テレ２"},
        {"BS143", "ＢＳ日テレ３"},
        {"BS151", "ＢＳ朝日１"},
        {"BS152", "ＢＳ朝日２"},
        {"BS153", "ＢＳ朝日３"},
        {"BS161", "ＢＳ－ｉ　１"},
        {"BS162", "ＢＳ－ｉ　２"},
        {"BS163", "ＢＳ－ｉ　３"},
        {"BS171", "ＢＳジャパン１"},
        {"BS172", "ＢＳジャパン２"},
        {"BS173", "ＢＳジャパン３"},
        {"BS181", "ＢＳフジ１"},
        {"BS182", "ＢＳフジ２"},
        {"BS183", "ＢＳフジ３"},
        {"BS191", "ＷＯＷＯＷ１"},
        {"BS192", "ＷＯＷＯＷ２"},
        {"BS193", "ＷＯＷＯＷ３"},
        {"BS200", "スターチャンネル"},
        {"", ""},
    }};
    // The check on `*code` skips the trailing empty pair; matching is exact, so a code with extra
    // spaces falls through and is returned as given.
    for (const auto& [code, name] : stations)
        if (*code && text == code) return J(name);
    return text;
}

SjisString assignmentRowText(const SjisString& channelName, const SjisString& recorderChannel) {
    // The name column is 20 bytes, then " : ", then a 6-byte value column; a name over 20 bytes
    // pushes the value right, since padded never truncates.
    return padded(channelName, 20) + " : " + padded(recorderChannel, 6);
}

ChannelAssignmentPanel::ChannelAssignmentPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("PanelRdChEdit");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    list_ = new QListWidget(this);
    list_->setObjectName("ListRdChannels");
    list_->setFont(rowFont());
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets this panel see presses on empty list space so it can close the editor there (see
    // eventFilter).
    list_->viewport()->installEventFilter(this);
    layout->addWidget(list_, 1);
    bottom_ = new QWidget(this);
    auto* bottomLayout = new QVBoxLayout(bottom_);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    layout->addWidget(bottom_);

    // Parented to the viewport so the rectangle from visualItemRect, which is in viewport
    // coordinates, places it directly over a row; it stays hidden until editRow.
    dropDown_ = new QComboBox(list_->viewport());
    dropDown_->setObjectName("ComboChannel");
    dropDown_->setFont(rowFont());
    dropDown_->setMaxVisibleItems(20);
    dropDown_->hide();
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { editRow(list_->row(item)); });
    // activated fires only on a user choice, so the setCurrentIndex in editRow never writes a
    // value back.
    connect(dropDown_, &QComboBox::activated, this, &ChannelAssignmentPanel::chosen);
}

ChannelAssignmentPanel::~ChannelAssignmentPanel() = default;

void ChannelAssignmentPanel::unbind() {
    rows_.clear();
    recorderEntries_.clear();
    // Deleting each box's parent panel also removes its label and the box itself, which the
    // set-all lambda captured.
    for (auto& [kind, box] : setAllBoxes_) delete box->parentWidget();
    setAllBoxes_.clear();
    editing_ = -1;
    dropDown_->hide();
    dropDown_->clear();
    list_->clear();
}

void ChannelAssignmentPanel::bind(Configuration& config, Recorder& recorder, int kindFilter,
                                  const ReservationList* recorderChannels) {
    // Clearing first keeps rows, recorder entries and set-all panels from a previous binding from
    // piling up.
    unbind();
    script_ = recorder.usesScriptPages();
    if (recorderChannels) {
        // Texts and tags are paired only up to the shorter of the two lists; the rest of the
        // longer one is dropped.
        const size_t n =
            std::min(recorderChannels->channelTexts.size(), recorderChannels->channelTags.size());
        for (size_t i = 0; i < n; ++i)
            recorderEntries_.emplace_back(recorderChannels->channelTexts[i],
                                          recorderChannels->channelTags[i]);
    }
    ChannelTable& table = config.channels;
    for (int i = 0; i < table.count(); ++i) {
        const Channel& channel = table.item(i);
        // A filter of -1 keeps every visible channel; otherwise only channels whose mode equals
        // the filter.
        if (!channel.visible || (kindFilter != -1 && channel.mode != kindFilter)) continue;
        ChannelLine* line = recorder.channels.findByName(channel.name);
        // A channel with no recorder line by that name gets one added to the recorder, so binding
        // can change the recorder.
        if (!line) {
            line = &recorder.channels.add();
            line->name = channel.name;
        }
        rows_.emplace_back(&channel, line);
    }
    fillDropDown();
    redraw();
    // With a filter of 0 or outside 1 to 3 no set-all panel is added, and setAllBox then returns
    // null.
    if (kindFilter == -1)
        for (int kind : {1, 2, 3}) addSetAllPanel(kind);
    else if (kindFilter >= 1 && kindFilter <= 3)
        addSetAllPanel(kindFilter);
}

void ChannelAssignmentPanel::fillDropDown() {
    dropDown_->clear();
    // Item data is the position in recorderEntries_, not in the combo, because tag-0 entries are
    // skipped: entries tagged 0, 2 and 4 give two items with data 1 and 2.
    if (script_) {
        for (size_t i = 0; i < recorderEntries_.size(); ++i) {
            const auto& [text, tag] = recorderEntries_[i];
            if (tag == 0) continue;
            dropDown_->addItem(fromSjis(bandPrefix(tag) + scriptChannelName(text)),
                               static_cast<int>(i));
        }
        return;
    }
    // Fixed order: "--" (0), CH1 to CH15, BS7, BS11 and BS5 (107, 111, 105), L1 to L3 (201 to
    // 203), linkage, then CH16 to CH99; editRow finds entries by data, so this order only affects
    // display.
    dropDown_->addItem(QStringLiteral("--"), 0);
    for (int ch = 1; ch <= 15; ++ch) dropDown_->addItem(QStringLiteral("CH%1").arg(ch), ch);
    for (int bs : {7, 11, 5}) dropDown_->addItem(QStringLiteral("BS%1").arg(bs), 100 + bs);
    for (int in = 1; in <= 3; ++in) dropDown_->addItem(QStringLiteral(" L%1").arg(in), 200 + in);
    dropDown_->addItem(qj("CS連動"), kCsLinkage);
    for (int ch = 16; ch <= 99; ++ch) dropDown_->addItem(QStringLiteral("CH%1").arg(ch), ch);
}

void ChannelAssignmentPanel::addSetAllPanel(int kind) {
    auto* panel = new QWidget(bottom_);
    panel->setObjectName(QStringLiteral("PanelSetAll%1").arg(kind));
    panel->setFixedHeight(kSetAllHeight);
    auto* label = new QLabel(fromSjis(kindName(kind) + J("を全て設定")), panel);
    label->setGeometry(8, 0, 190, kSetAllHeight);
    auto* box = new QComboBox(panel);
    box->setObjectName(QStringLiteral("ComboSetAll%1").arg(kind));
    box->setGeometry(200, 4, 100, kSetAllHeight - 8);
    // The prompt entry carries 0, which setAll ignores, so picking it changes nothing; the only
    // real choices are the three inputs and linkage.
    box->addItem(qj("選択"), 0);
    for (int in = 1; in <= 3; ++in) box->addItem(QStringLiteral(" L%1").arg(in), 200 + in);
    box->addItem(qj("CS連動"), kCsLinkage);
    box->setCurrentIndex(0);
    connect(box, &QComboBox::activated, this,
            [this, kind, box](int index) { setAll(kind, box->itemData(index).toInt()); });
    bottom_->layout()->addWidget(panel);
    setAllBoxes_.emplace_back(kind, box);
}

QComboBox* ChannelAssignmentPanel::setAllBox(int kind) const {
    // Returns the first box added for the kind.
    for (const auto& [k, box] : setAllBoxes_)
        if (k == kind) return box;
    return nullptr;
}

int ChannelAssignmentPanel::rowValue(int row) const {
    const ChannelLine& line = rowLine(row);
    // Script-page models keep the chosen index in `lineXd`, all others the coded value in `line`.
    return script_ ? line.lineXd : line.line;
}

SjisString ChannelAssignmentPanel::valueText(int row) const {
    if (!script_) return recorderChannelName(rowLine(row).line);
    const int index = rowLine(row).lineXd;
    // The index shows as a name only when it is in range and its entry's tag is not 0, the same
    // entries fillDropDown offers.
    if (index >= 0 && static_cast<size_t>(index) < recorderEntries_.size() &&
        recorderEntries_[static_cast<size_t>(index)].second != 0)
        return scriptChannelName(recorderEntries_[static_cast<size_t>(index)].first);
    // Without the recorder's list the index is all there is to show.
    return recorderEntries_.empty() ? std::to_string(index) : J("指定無し");
}

QString ChannelAssignmentPanel::rowText(int row) const {
    return fromSjis(assignmentRowText(rowLine(row).name, valueText(row)));
}

void ChannelAssignmentPanel::redraw() {
    const int selected = list_->currentRow();
    // Remembers the row at the viewport's top-left so clearing and refilling the list does not
    // jump back to the first row.
    const int top = list_->count() > 0 ? list_->indexAt(QPoint(1, 1)).row() : -1;
    list_->clear();
    for (int row = 0; row < rowCount(); ++row) {
        auto* item = new QListWidgetItem(rowText(row), list_);
        item->setSizeHint(QSize(0, kRowHeight));
    }
    if (selected >= 0 && selected < list_->count()) list_->setCurrentRow(selected);
    if (top >= 0 && top < list_->count())
        list_->scrollToItem(list_->item(top), QAbstractItemView::PositionAtTop);
    // Row rectangles may have moved, so an open editor is closed rather than left over the wrong
    // row.
    editing_ = -1;
    dropDown_->hide();
}

std::vector<std::pair<QString, int>> ChannelAssignmentPanel::choices() const {
    std::vector<std::pair<QString, int>> out;
    for (int i = 0; i < dropDown_->count(); ++i)
        out.emplace_back(dropDown_->itemText(i), dropDown_->itemData(i).toInt());
    return out;
}

void ChannelAssignmentPanel::editRow(int row) {
    // An out-of-range row, including -1 from eventFilter, just closes the editor.
    if (row < 0 || row >= rowCount()) {
        editing_ = -1;
        dropDown_->hide();
        return;
    }
    editing_ = row;
    list_->setCurrentRow(row);
    const QRect rect = list_->visualItemRect(list_->item(row));
    // Left and width are fixed; top and height follow the row, so the combo covers the row's value
    // column.
    dropDown_->setGeometry(kDropDownLeft, rect.top(), kDropDownWidth, rect.height());
    // A stored value the combo does not hold, such as 300, makes findData return -1 and leaves the
    // combo with no current entry.
    dropDown_->setCurrentIndex(dropDown_->findData(rowValue(row)));
    dropDown_->show();
    dropDown_->raise();
}

void ChannelAssignmentPanel::chosen(int comboIndex) {
    // Ignores a choice when no row is being edited or the row vanished after a rebind.
    if (editing_ < 0 || editing_ >= rowCount() || comboIndex < 0) return;
    const int row = editing_;
    const int value = dropDown_->itemData(comboIndex).toInt();
    if (script_)
        rowLine(row).setScriptLine(value);
    else
        rowLine(row).line = value;
    // Only the edited row's text is replaced, so scroll position, selection and the open editor
    // stay as they are.
    list_->item(row)->setText(rowText(row));
    emit lineChanged(row);
}

void ChannelAssignmentPanel::setAll(int kind, int value) {
    // Value 0 comes from the prompt entry and means nothing was chosen.
    if (value == 0) return;
    for (int row = 0; row < rowCount(); ++row)
        if (rowChannel(row).mode == kind) rowLine(row).line = value;
    redraw();
    emit kindInputChosen(kind, value);
}

bool ChannelAssignmentPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A press on a row is left to itemClicked; only a press on empty space closes the editor.
        // The event is then passed on unchanged.
        if (!list_->itemAt(mouse->position().toPoint())) editRow(-1);
    }
    return QWidget::eventFilter(watched, event);
}
