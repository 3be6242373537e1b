// The genre tab: genre texts of the guide the table does not know are offered with
// "なし", and choosing a recorder genre rewrites the entry and its line.

#include "setup/genre_assignment.h"

#include <QComboBox>
#include <QListWidget>
#include <QtTest>

#include "records/genres.h"
#include "records/programme.h"
#include "records/recorder_models.h"
#include "ui/qt_text.h"
#include "widget_support.h"

namespace {

QStringList lines(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

void addProgramme(ProgrammeList& guide, const char* genre) {
    auto programme = std::make_unique<Programme>();
    programme->genreText = J(genre);
    guide.add(std::move(programme));
}

}  // namespace

class GenreAssignmentTest : public QObject {
    Q_OBJECT
private slots:
    void unknownGuideGenresAreOfferedWithNone() {
        GenreMap genres;
        GenreMapping& drama = genres.add();
        drama.guideGenreText = J("ドラマ");
        drama.recorderGenre = 2;
        ProgrammeList guide;
        // Half-width kana is another text; a text seen twice is added once.
        for (const char* genre : {"時代劇", "ドラマ", "ﾄﾞﾗﾏ", "時代劇"}) addProgramme(guide, genre);
        GenreAssignmentPane pane;
        pane.refresh(genres, &guide);
        QCOMPARE(lines(pane.genreList()),
                 (QStringList{u("【ドラマ】ドラマ"), u("【なし】時代劇"), u("【なし】ﾄﾞﾗﾏ")}));
        QCOMPARE(genres.count(), 3);
        QCOMPARE(genres.lookup(J("時代劇")), 10);
        QCOMPARE(pane.assignCombo().count(), 11);
        QCOMPARE(pane.assignCombo().itemText(3), u("アニメ／特撮"));

        pane.genreList().setCurrentRow(0);
        QCOMPARE(pane.assignCombo().currentIndex(), 2);
        pane.genreList().setCurrentRow(1);
        QCOMPARE(pane.assignCombo().currentIndex(), 10);
        pane.assignCombo().setCurrentIndex(6);
        emit pane.assignCombo().activated(6);
        QCOMPARE(genres.lookup(J("時代劇")), 6);
        QCOMPARE(pane.genreList().item(1)->text(), u("【劇場／公演】時代劇"));
    }

    void emptyGuideListsTheTableOnly() {
        GenreMap genres;
        GenreMapping& film = genres.add();
        film.guideGenreText = J("映画");
        film.recorderGenre = 0;
        ProgrammeList guide;
        GenreAssignmentPane pane;
        pane.refresh(genres, &guide);
        QCOMPARE(lines(pane.genreList()), QStringList{u("【映画】映画")});
        // Nothing chosen without a selected line.
        pane.genreList().setCurrentRow(-1);
        emit pane.assignCombo().activated(4);
        QCOMPARE(genres.item(0).recorderGenre, 0);
    }
};

QTEST_MAIN(GenreAssignmentTest)
#include "genre_assignment_test.moc"
