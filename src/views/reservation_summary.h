#pragma once
// A plain read-only list of the reservations the job runners have read: one branch per
// recorder, one row per reservation. It keeps only indexes, never references into the
// runners' lists, so a list read under it can never leave it pointing at freed items.

#include <QTreeWidget>
#include <array>

#include "base/text_encoding.h"

class Reservation;
class RecorderRunners;

// The cells of a reservation row: active mark ("Ｖ" or two spaces), encoder ("R1"), date
// or repeat name, "hh:mm-hh:mm", channel, title. CP932.
std::array<SjisString, 6> reservationCells(const Reservation& item);
// The same cells in one line, for list boxes.
SjisString reservationLine(const Reservation& item);

class ReservationSummaryView final : public QTreeWidget {
    Q_OBJECT
public:
    explicit ReservationSummaryView(QWidget* parent = nullptr);

    // Rebuilds every recorder's branch from the runners' live lists; the selected
    // reservation stays selected while its recorder still lists it.
    void fill(const RecorderRunners& runners);
    // Rebuilds the branch of one recorder (the whole list when the recorders changed).
    void fillRecorder(const RecorderRunners& runners, int recorderIndex);

    // The selected reservation; false when a recorder row or nothing is selected.
    bool selected(int& recorderIndex, int& itemIndex) const;
    // The rows of a recorder's branch (-1: no such branch).
    int reservationCount(int recorderIndex) const;

private:
    QTreeWidgetItem* branchAt(int recorderIndex) const;
    void fillBranch(QTreeWidgetItem& branch, const RecorderRunners& runners, int recorderIndex);
    // The selected reservation's recorder and row texts; -1 when none is selected.
    int selectedRow(QStringList& cells) const;
    // Selects the row of that recorder showing the same texts, if there is one.
    void reselect(int recorderIndex, const QStringList& cells);
};
