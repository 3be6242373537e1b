#pragma once
// The reservations the job runners have read, on the list control: a list of one recorder
// or of all (ReservationListPanel), the default window's recorder area with a page per
// recorder (RecorderTab), the simple window's tab strip "すべて" plus one tab per recorder
// over one list (RecorderTabBar), and a plain list of a reservation file's or a backup
// run's reservations (ReservationTableView).
//
// Rows keep (recorder, reservation) indexes into the runners' copies of the lists, never
// references: a list read under a row can leave it pointing past the end, never at a
// freed reservation.

#include <QTabWidget>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "base/platform.h"
#include "base/text_encoding.h"
#include "views/virtual_list_view.h"

class QLabel;
class QMenu;
class QTabBar;
class Reservation;
class ReservationList;
class RecorderRunners;

// The six cells of a reservation row, CP932: "Ｖ" or two spaces, "R" + encoder + 1, the
// date (or repeat name) right-aligned in 12, "hh:mm-hh:mm", the channel, the title.
// `scriptPages`: listed by a script-page recorder, whose channel shows as listed.
std::array<SjisString, 6> reservationCells(const Reservation& item, bool scriptPages = false);
// The six columns: two unnamed narrow ones, "録画日付", "録画時刻", "ch", "タイトル";
// wide enough for their texts in `font`.
std::vector<VirtualListView::Column> reservationColumns(const QFont& font);
// "12/12(土) 21:15-22:00 CH 6" and the title on the next line: what a question about a
// reservation names.
SjisString reservationDescription(const Reservation& item, bool scriptPages = false);
// One cell of a reservation row, clipped to `cell`.
void drawReservationCell(QPainter& painter, const Reservation& item, int column, bool selected,
                         const QRect& cell, const QPalette& palette, bool scriptPages = false);

// A (recorder, reservation) pair of a listed row.
struct ReservationRef {
    int recorderIndex = -1;
    int reservationIndex = -1;
};

// The reservation a pair names in the runners' copies of the lists; null when they no
// longer hold it.
const Reservation* listedReservation(const RecorderRunners& runners, const ReservationRef& ref);
// A job's warning as the tab shows it: the reservation's title on the same line and, with
// several recorders, the recorder's name in front.
QString warningLine(const RecorderRunners& runners, int recorderIndex, const SjisString& text);

class ReservationListPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ReservationListPanel(RecorderRunners& runners, QWidget* parent = nullptr);
    ~ReservationListPanel() override;

    // Lists the reservations of recorder `recorderIndex` (-1: of every recorder, in
    // recorder order). The selected reservation stays selected while it is still listed.
    void fill(int recorderIndex);
    // Fills again with the recorder given last.
    void refill() { fill(recorderIndex_); }
    int shownRecorder() const { return recorderIndex_; }

    // The selected row's pair; false when no row is selected or it no longer exists.
    bool selected(ReservationRef& ref) const;
    // The reservation a pair names; null when the runners no longer hold it.
    const Reservation* reservation(const ReservationRef& ref) const;
    // Whether recorder `recorderIndex` speaks the script pages.
    bool scriptPages(int recorderIndex) const;

    int rowCount() const { return static_cast<int>(rows_.size()); }
    ReservationRef row(int i) const { return rows_.at(static_cast<size_t>(i)); }
    // The texts a row shows (the date trimmed), for the reader of a screen or a test.
    QStringList rowTexts(int row) const;
    VirtualListView& listView() { return *view_; }

    // The commands of the row popup: "設定変更", "予約削除", "最新の状態に更新".
    QMenu& popupMenu() { return *menu_; }
    void setPopupEnabled(bool enabled) { popupEnabled_ = enabled; }

signals:
    // A row was clicked or another row selected (also by the keyboard); -1 pairs when
    // the selection went.
    void selectionChanged(ReservationRef ref);
    // The popup's commands.
    void changeRequested();
    void deleteRequested();
    void refreshRequested();

private:
    void drawCell(QPainter& painter, int column, int row, bool selected, const QRect& cell);
    void emitSelection();

    RecorderRunners& runners_;
    VirtualListView* view_;
    QMenu* menu_;
    bool popupEnabled_ = false;
    int recorderIndex_ = -1;
    // One pair per row; the view's rows point at these.
    std::vector<ReservationRef> rows_;
    // The selected reservation as it was listed: by the time a list read refills the
    // rows, the runners' lists hold the new one already.
    std::unique_ptr<Reservation> chosen_;
    int chosenRecorder_ = -1;
};

// What the recorder views do with the selected reservation: ask before deleting, then the
// runner's delete job; the detail read that leads to the change dialog; the runners made
// anew and read again. Shared by both windows.
class ReservationCommands final {
public:
    ReservationCommands(RecorderRunners& runners, IMessageBox& messages)
        : runners_(runners), messages_(messages) {}

    // Asks "この予約を解除しますか？" naming the reservation; on yes the recorder's runner
    // deletes it, wherever a list read that came meanwhile has put it. False when nothing
    // was started (no reservation, the user said no, it is gone, the recorder is busy).
    bool deleteReservation(const ReservationRef& ref);
    // The detail read that ends in the window's change of the reservation.
    bool changeReservation(const ReservationRef& ref);
    // Makes the runners anew from the recorder list; every recorder reads its list at the
    // next tick.
    void refreshAll();

private:
    RecorderRunners& runners_;
    IMessageBox& messages_;
};

// The default window's recorder area: one tab per recorder, each with the single page
// "ruzo" holding that recorder's reservation list and its popup commands. Below, the last
// warning of a recorder job stays in view.
class RecorderTab final : public QWidget {
    Q_OBJECT
public:
    // Takes the runners' onChanged (a runner was added: the pages are made anew) for its
    // life.
    RecorderTab(RecorderRunners& runners, IMessageBox& messages, QWidget* parent = nullptr);
    ~RecorderTab() override;

    // One page per runner, in recorder order, captioned with the recorder's name.
    void rebuildPages();
    // A recorder's list has been read: its page is filled again and comes to the front.
    void recorderListChanged(int recorderIndex);
    int pageCount() const;
    ReservationListPanel& page(int index);
    QTabWidget& tabs() { return *tabs_; }
    // The selected reservation of the page in front.
    bool selectedReservation(ReservationRef& ref) const;
    // A job's warning, shown under the pages until the next command of the popup.
    void showWarning(const QString& text);
    QLabel& warningLabel() { return *warning_; }
    ReservationCommands& commands() { return commands_; }

signals:
    void reservationSelected(ReservationRef ref);
    // "最新の状態に更新" made the runners anew: they hold no list until the next read, and
    // other views of the old lists must follow.
    void runnersRebuilt();

private:
    ReservationListPanel* panelAt(int index) const;

    RecorderRunners& runners_;
    ReservationCommands commands_;
    QTabWidget* tabs_;
    QLabel* warning_;
};

// The simple window's reservation list: the tabs "すべて" and each recorder's name over
// one list.
class RecorderTabBar final : public QWidget {
    Q_OBJECT
public:
    RecorderTabBar(RecorderRunners& runners, IMessageBox& messages, QWidget* parent = nullptr);

    // "すべて" followed by each recorder's name; the list follows the tab in front.
    void rebuildTabs();
    // Tab t: recorder t - 1 (0: every recorder).
    void showTab(int tab);
    // A recorder's list has been read.
    void recorderListChanged(int recorderIndex);
    QTabBar& tabBar() { return *tabBar_; }
    ReservationListPanel& list() { return *list_; }
    bool selected(ReservationRef& ref) const { return list_->selected(ref); }
    void showWarning(const QString& text);
    QLabel& warningLabel() { return *warning_; }
    ReservationCommands& commands() { return commands_; }

signals:
    void reservationSelected(ReservationRef ref);

private:
    RecorderRunners& runners_;
    ReservationCommands commands_;
    QTabBar* tabBar_;
    ReservationListPanel* list_;
    QLabel* warning_;
};

// A plain list of reservations in the same six columns: a reservation file's contents or
// what a backup run read from a recorder. It shows a copy, so the list it came from may
// change or go.
class ReservationTableView final : public QWidget {
    Q_OBJECT
public:
    explicit ReservationTableView(QWidget* parent = nullptr);
    ~ReservationTableView() override;

    // Lists a copy of `list`; an empty one shows the greyed line `emptyText` (none when
    // empty). The title column widens to the longest title. `scriptPages`: as a
    // script-page recorder listed it.
    void showList(const ReservationList& list, const QString& emptyText = {},
                  bool scriptPages = false);
    void clear();
    // Rows, the empty line included.
    int rowCount() const { return view_->rowCount(); }
    // Whether row 0 is the line that says the list is empty.
    bool showsEmptyLine() const;
    QStringList rowTexts(int row) const;
    VirtualListView& listView() { return *view_; }

private:
    VirtualListView* view_;
    std::unique_ptr<ReservationList> items_;
    QString emptyText_;
    bool scriptPages_ = false;
};
