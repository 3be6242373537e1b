#pragma once
// "ジャンル設定": which recorder genre each genre text of the guide sites is filed under,
// on the settings window's working copy of the genre table.

#include <QWidget>

class QComboBox;
class QListWidget;
class GenreMap;
class ProgrammeList;

class GenreAssignmentPane final : public QWidget {
    Q_OBJECT
public:
    explicit GenreAssignmentPane(QWidget* parent = nullptr);

    // Works on `genres` from now on; `guide` (may be null) supplies genre texts the table
    // does not know yet, which are added with "なし".
    void refresh(GenreMap& genres, const ProgrammeList* guide);

    QListWidget& genreList() { return *list_; }
    QComboBox& assignCombo() { return *combo_; }

private:
    void lineSelected(int row);
    void genreChosen(int index);
    QString lineText(int row) const;

    GenreMap* genres_ = nullptr;
    QListWidget* list_;
    QComboBox* combo_;
};
