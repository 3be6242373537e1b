#pragma once
// The channel-assignment panel: for one recorder, on which recorder channel or external
// input each guide channel of the channel table is received. One row per visible
// channel (of one broadcast kind, or of all), edited through a drop-down placed over
// the row; below the rows, a "set all" choice per kind that is received on an input.

#include <QWidget>
#include <utility>
#include <vector>

#include "base/text_encoding.h"

class Channel;
class ChannelLine;
class Configuration;
class Recorder;
class ReservationList;
class QComboBox;
class QListWidget;
class QListWidgetItem;

// How a recorder channel value of the frame-page models reads in a row: "指定無し",
// "CH4", "BS7", " L1", "CS連動"; other values as their number.
SjisString recorderChannelName(int value);
// A script-page channel entry's name as the drop-down and the rows show it: BS digital
// codes ("BS101") as their station's name, everything else as it is.
SjisString scriptChannelName(const SjisString& text);
// "%-20s : %-6s" over the Shift-JIS bytes (a full-width character fills two columns).
SjisString assignmentRowText(const SjisString& channelName, const SjisString& recorderChannel);

class ChannelAssignmentPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 22;
    static constexpr int kDropDownLeft = 180;
    static constexpr int kDropDownWidth = 190;

    explicit ChannelAssignmentPanel(QWidget* parent = nullptr);
    ~ChannelAssignmentPanel() override;
    ChannelAssignmentPanel(const ChannelAssignmentPanel&) = delete;
    ChannelAssignmentPanel& operator=(const ChannelAssignmentPanel&) = delete;

    // Lists the visible channels of `config`'s table (of `kindFilter` 0..3, or all with
    // -1) beside `recorder`'s channel lines, appending a line to the recorder for a
    // channel that has none. `recorderChannels` is the channel list read from the
    // recorder, which script-page models choose from (copied; may be null, the drop-down
    // is then empty for them). Everything bound must outlive the binding; bind again
    // after the table or the recorder's lines were rebuilt.
    void bind(Configuration& config, Recorder& recorder, int kindFilter,
              const ReservationList* recorderChannels = nullptr);
    // Forgets the binding (no rows).
    void unbind();

    int rowCount() const { return static_cast<int>(rows_.size()); }
    QString rowText(int row) const;
    const Channel& rowChannel(int row) const { return *rows_.at(static_cast<size_t>(row)).first; }
    ChannelLine& rowLine(int row) const { return *rows_.at(static_cast<size_t>(row)).second; }
    // The row's current value: the line value, or the script line for script-page models.
    int rowValue(int row) const;
    bool scriptFamily() const { return script_; }

    // What clicking a row does: the drop-down over the row, on the row's value.
    void editRow(int row);
    // The drop-down's entries in order, as (text, value).
    std::vector<std::pair<QString, int>> choices() const;

    QListWidget& list() const { return *list_; }
    QComboBox& dropDown() const { return *dropDown_; }
    // The "set all" choice of kind 1, 2 or 3; null when the binding shows none.
    QComboBox* setAllBox(int kind) const;

signals:
    // A row's line got a new value from the drop-down.
    void lineChanged(int row);
    // A "set all" choice stored `value` in every row of `kind`.
    void kindInputChosen(int kind, int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillDropDown();
    void addSetAllPanel(int kind);
    void redraw();
    void chosen(int comboIndex);
    void setAll(int kind, int value);
    SjisString valueText(int row) const;

    QListWidget* list_;
    QComboBox* dropDown_;
    QWidget* bottom_;
    std::vector<std::pair<int, QComboBox*>> setAllBoxes_;
    std::vector<std::pair<const Channel*, ChannelLine*>> rows_;
    // Script-page models: the recorder's channel entries (text, list tag).
    std::vector<std::pair<SjisString, int>> recorderEntries_;
    bool script_ = false;
    int editing_ = -1;
};
