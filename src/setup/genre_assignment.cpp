/*
 * Maps each genre text found in the guide to one of the recorder's genres, working on a genre
 * table handed in by refresh. refresh adds any guide texts the table lacks and then fills the list
 * and the combo, with signals blocked on the list. Choosing a list line shows its current genre in
 * the combo, and choosing from the combo writes that index into the selected line's mapping and
 * relabels the line. The combo's items are recorderGenreNames in order, so a combo index is a
 * recorder genre number.
 */
#include "setup/genre_assignment.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "records/genres.h"
#include "records/programme.h"
#include "records/recorder_models.h"
#include "ui/qt_text.h"

namespace {
constexpr int kGenreNone = 10;  // "なし"
}

GenreAssignmentPane::GenreAssignmentPane(QWidget* parent) : QWidget(parent) {
    setObjectName("FrameGenru");
    auto* layout = new QVBoxLayout(this);
    auto* page = new QGroupBox(qj("ジャンル割り当て"), this);
    page->setObjectName("TabSheetGenruAssign");
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(new QLabel(qj("番組表のジャンル一覧"), page));
    list_ = new QListWidget(page);
    list_->setObjectName("ListBoxGenru");
    pageLayout->addWidget(list_, 1);
    pageLayout->addWidget(new QLabel(qj("割り当てるジャンル"), page));
    combo_ = new QComboBox(page);
    combo_->setObjectName("CBoxGenruRd");
    pageLayout->addWidget(combo_);
    layout->addWidget(page);

    connect(list_, &QListWidget::currentRowChanged, this, &GenreAssignmentPane::lineSelected);
    connect(combo_, &QComboBox::activated, this, &GenreAssignmentPane::genreChosen);
}

void GenreAssignmentPane::refresh(GenreMap& genres, const ProgrammeList* guide) {
    genres_ = &genres;
    if (guide)
        for (int i = 0; i < guide->count(); ++i) {
            const SjisString& text = guide->item(i).genreText;
            if (genres.indexOf(text) >= 0) continue;
            GenreMapping& added = genres.add();
            added.guideGenreText = text;
            added.recorderGenre = kGenreNone;
        }
    // Blocking the list while it is rebuilt stops currentRowChanged from calling lineSelected in
    // the middle of the rebuild.
    QSignalBlocker block(list_);
    list_->clear();
    for (int i = 0; i < genres.count(); ++i) list_->addItem(lineText(i));
    combo_->clear();
    for (const SjisString& name : recorderGenreNames()) combo_->addItem(fromSjis(name));
    // No genre is shown as chosen until a line is selected.
    combo_->setCurrentIndex(-1);
}

QString GenreAssignmentPane::lineText(int row) const {
    const GenreMapping& entry = genres_->item(row);
    const auto& names = recorderGenreNames();
    // An entry outside the eleven genres (a mapping of -1) shows empty brackets.
    const QString name =
        entry.recorderGenre >= 0 && entry.recorderGenre < static_cast<int>(names.size())
            ? fromSjis(names[static_cast<size_t>(entry.recorderGenre)])
            : QString();
    // For example, a line mapped to genre 0 shows that genre's name in the brackets, followed by
    // the guide's text.
    return qj("【") + name + qj("】") + fromSjis(entry.guideGenreText);
}

void GenreAssignmentPane::lineSelected(int row) {
    if (!genres_ || row < 0 || row >= genres_->count()) return;
    const int genre = genres_->item(row).recorderGenre;
    // A mapping outside the combo's range leaves the combo as it was.
    if (genre >= 0 && genre < combo_->count()) combo_->setCurrentIndex(genre);
}

void GenreAssignmentPane::genreChosen(int index) {
    const int row = list_->currentRow();
    // An index of -1 (nothing chosen) is ignored, so a line is never set to -1 from here.
    if (!genres_ || row < 0 || row >= genres_->count() || index < 0) return;
    genres_->item(row).recorderGenre = index;
    list_->item(row)->setText(lineText(row));
}
