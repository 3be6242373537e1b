// The list control and the programme list over a small guide: cells, sort keys, filters,
// the background fill, the cache's announcements and selection.

#include "views/programme_list.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "guide/guide_cache.h"
#include "guide_support.h"
#include "records/genres.h"
#include "records/list_columns.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "ui/qt_platform.h"
#include "ui/qt_text.h"
#include "views/virtual_list_view.h"
#include "widget_support.h"

// Lets QVariant, and so QSignalSpy, hold the programme pointers that programmeSelected and
// programmeActivated carry; initTestCase also registers the type at run time.
Q_DECLARE_METATYPE(const Programme*)

namespace {

// One programme of the small guide: channel indexes the three channels ListRig makes, genre is
// matched against the rig's genre table, and mark is a status bit set on the programme.
struct Seed {
    const char* title;
    int channel;
    int day;  // of December 2026 (the 12th is a Saturday, the 13th a Sunday)
    int hour;
    int minutes;
    int episode;
    const char* genre;
    int mark;  // -1 none
    const char* comment;
};

// In cache order. Ties under a key show which of equal programmes goes first.
const Seed kSeeds[] = {
    {"天気", 1, 13, 7, 30, 0, "ニュース", -1, ""},
    {"映画祭", 0, 13, 7, 120, 3, "映画", MarkExtended, ""},
    {"朝ドラ", 2, 12, 8, 15, 5, "ドラマ", MarkNewSeries, ""},
    {"アニメ", 0, 14, 19, 30, 1, "アニメ", MarkFinal, ""},
    {"ドラマ最終", 1, 13, 21, 54, 3, "ドラマ", MarkFinal, "映画の話"},
};

// A guide, the tables the list reads, and the list.
struct ListRig {
    // Builds three channels, a genre table, two time bands, one column per mode and one recorder,
    // then the five seeded programmes unless seeded is false, and finally the panel over them all.
    explicit ListRig(bool seeded = true) {
        makeChannels(channels, {0, 0, 0});
        // Guide genre text maps to recorder genres 0, 2 and 3; "ニュース" has no mapping, so 天気
        // matches no genre filter.
        for (auto [text, genre] : {std::pair{"映画", 0}, {"ドラマ", 2}, {"アニメ", 3}}) {
            GenreMapping& m = genres.add();
            m.guideGenreText = J(text);
            m.recorderGenre = genre;
        }
        SectionedText definitions;
        // The morning band takes in the programmes starting at 7 and 8, while no seeded start
        // falls in the late-night band, as filters_data expects.
        definitions.setSection("TimeRect", std::vector<SjisString>{J("朝,5,9"), J("深夜,23,4")});
        timeBands.loadDefaults(definitions);
        // Captions are indexed by mode, so the array needs kColumnGenre + 1 entries; entry 7 is
        // the title caption the header check reads back.
        const char* captions[] = {"予約", "延",     "日付", "開始",   "長さ",    "放送局",
                                  "属性", "番組名", "話数", "全話数", "ジャンル"};
        for (int mode = 0; mode <= kColumnGenre; ++mode) {
            ListColumn& c = columns.columns.add();
            c.mode = mode;
            c.caption = J(captions[mode]);
            c.width = mode == kColumnTitle ? 160 : 60;
        }
        // The only recorder, index 0, marks its reservations with this text; a reservation on
        // recorder 1 has no recorder to show.
        Recorder& r = recorders.add();
        r.markText = J("Ａ");
        if (seeded) {
            for (const Seed& s : kSeeds) {
                // Each seed starts on the hour of its day, at minute 0.
                auto p = programme(s.channel, at(2026, 12, s.day, s.hour, 0), s.minutes, s.title);
                p->episodeNumber = s.episode;
                p->genreText = J(s.genre);
                p->comment = J(s.comment);
                if (s.mark >= 0) p->status.setValue(s.mark, true);
                guide.addItem(std::move(p));
            }
        }
        list = std::make_unique<ProgrammeListPanel>(ProgrammeListSources{.guide = guide,
                                                                         .columns = columns,
                                                                         .channels = channels,
                                                                         .recorders = recorders,
                                                                         .genres = genres,
                                                                         .timeBands = timeBands});
        list->resize(700, 300);
    }
    // Releases the panel before the guide and tables it reads are destroyed.
    ~ListRig() { list.reset(); }

    // Runs the background fill to its end.
    void fillAll() {
        // At most 1000 steps, so a fill that never ends cannot hang a test.
        for (int guard = 0; list->pending() && guard < 1000; ++guard) list->fillStep();
    }
    // Titles of the rows in list order, converted back with fromSjis so they compare with
    // QStrings.
    QStringList titles() const {
        QStringList out;
        for (int i = 0; i < list->rowCount(); ++i) out << fromSjis(list->programmeAt(i)->title);
        return out;
    }
    // Row of the first listed programme with that title, or -1 if none is listed.
    int rowOf(const char* title) const { return titles().indexOf(u(title)); }

    // Declaration order is initialisation order: dir, now, timers and channels must precede guide,
    // and models must precede recorders.
    QTemporaryDir dir;
    FieldDateTime now{2026, 12, 12, 4, 0};
    QtTimerFactory timers;
    ChannelTable channels;
    GuideCache guide{now, timers, channels, dir.path().toStdString()};
    GenreMap genres;
    TimeBands timeBands;
    ListColumnSet columns;
    RecorderModels models;
    Recorders recorders{models};
    std::unique_ptr<ProgrammeListPanel> list;
};

// Splits on spaces and drops empty parts, so an empty string gives an empty list, matching a
// filter that leaves no rows.
QStringList split(const char* titles) {
    return QString::fromUtf8(titles).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Pixels of `image` inside `rect` that are close to `colour`.
int pixelsNear(const QImage& image, const QRect& rect, QColor colour) {
    // Counts pixels within 59 of colour on each of red, green and blue; the loops include the
    // right and bottom edges, which QRect puts at left + width - 1 and top + height - 1.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 60 &&
                std::abs(c.green() - colour.green()) < 60 &&
                std::abs(c.blue() - colour.blue()) < 60)
                ++n;
        }
    return n;
}

}  // namespace

class ProgrammeListTest : public QObject {
    Q_OBJECT
private slots:
    // Registration lets the spies record the pointer each selection or activation signal carries.
    void initTestCase() { qRegisterMetaType<const Programme*>(); }

    // mode is the column mode, and each row names a seeded programme by title. Lengths pad the
    // number to four places: 120 gets one leading space and 15 two. Unreserved and unextended
    // cells hold a full-width space, while empty episode fields give an empty string.
    void cells_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("reserved on recorder 0") << u("映画祭") << 0 << u("Ａ");
        QTest::newRow("reserved on a recorder not listed") << u("アニメ") << 0 << u("　");
        QTest::newRow("not reserved") << u("天気") << 0 << u("　");
        QTest::newRow("extended") << u("映画祭") << 1 << u("延");
        QTest::newRow("not extended") << u("天気") << 1 << u("　");
        QTest::newRow("date, Sunday") << u("映画祭") << 2 << u("13日(日)");
        QTest::newRow("date, Saturday") << u("朝ドラ") << 2 << u("12日(土)");
        QTest::newRow("start") << u("朝ドラ") << 3 << u("08:00");
        QTest::newRow("length, three digits") << u("映画祭") << 4 << u(" 120分");
        QTest::newRow("length, two digits") << u("朝ドラ") << 4 << u("  15分");
        QTest::newRow("channel") << u("朝ドラ") << 5 << u("局2");
        QTest::newRow("marks are drawn, not written") << u("朝ドラ") << 6 << QString();
        QTest::newRow("title") << u("ドラマ最終") << 7 << u("ドラマ最終");
        QTest::newRow("episode") << u("映画祭") << 8 << u("3");
        QTest::newRow("episode 0 is empty") << u("天気") << 8 << QString();
        QTest::newRow("episode count") << u("映画祭") << 9 << u("12");
        QTest::newRow("episode count 0 is empty") << u("天気") << 9 << QString();
        QTest::newRow("genre") << u("朝ドラ") << 10 << u("ドラマ");
    }
    void cells() {
        QFETCH(QString, title);
        QFETCH(int, mode);
        QFETCH(QString, text);
        ListRig rig;
        // Items 1 and 3 in cache order are 映画祭 and アニメ, as in kSeeds; reordering kSeeds changes
        // which programmes these lines alter.
        Programme& film = rig.guide.item(1);
        film.reserved = true;
        film.reservedRecorder = 0;
        film.episodeCount = 12;
        Programme& anime = rig.guide.item(3);
        anime.reserved = true;
        anime.reservedRecorder = 1;  // only one recorder is configured
        // The cells are read after a full fill, and the row is looked up by title because the list
        // does not keep cache order.
        rig.list->firstPage();
        rig.fillAll();
        const int row = rig.titles().indexOf(title);
        QVERIFY(row >= 0);
        QCOMPARE(rig.list->cellText(row, mode), text);
    }

    void smallGuideFillsEveryRowWithColumnsFromTheSet() {
        ListRig rig;
        rig.list->firstPage();
        rig.fillAll();
        // One row per cached programme and one column per set entry, with the set's caption and
        // 160-pixel width on the title column at position 7.
        QCOMPARE(rig.list->rowCount(), rig.guide.count());
        VirtualListView& view = rig.list->listView();
        QCOMPARE(view.model()->columnCount(), rig.columns.columns.count());
        QCOMPARE(view.model()->headerData(7, Qt::Horizontal).toString(), u("番組名"));
        QCOMPARE(view.columnWidth(7), 160);
    }

    // clicks are column positions, clicked in turn. With no click the list sorts by start, then
    // channel: 映画祭 and 天気 start at the same time, and channel 0 comes first. Date and start are
    // clicked after title, so the list leaves the title order for them. Among equal keys the later
    // seed comes first, ascending and descending alike: 映画祭 and ドラマ最終 both have episode 3, and
    // ドラマ最終 is above it both ways.
    void sortByColumn_data() {
        QTest::addColumn<QList<int>>("clicks");  // column positions
        QTest::addColumn<QString>("order");
        QTest::newRow("unsorted start: start, then channel")
            << QList<int>{} << u("朝ドラ 映画祭 天気 ドラマ最終 アニメ");
        QTest::newRow("date") << QList<int>{kColumnTitle, kColumnDate}
                              << u("朝ドラ 映画祭 天気 ドラマ最終 アニメ");
        QTest::newRow("start") << QList<int>{kColumnTitle, kColumnStart}
                               << u("朝ドラ 映画祭 天気 ドラマ最終 アニメ");
        QTest::newRow("title, in CP932 byte order")
            << QList<int>{kColumnTitle} << u("アニメ ドラマ最終 映画祭 朝ドラ 天気");
        QTest::newRow("channel, the later of equals first")
            << QList<int>{kColumnChannel} << u("アニメ 映画祭 ドラマ最終 天気 朝ドラ");
        QTest::newRow("episode ascending")
            << QList<int>{kColumnEpisodeNumber} << u("天気 アニメ ドラマ最終 映画祭 朝ドラ");
        QTest::newRow("episode twice: descending")
            << QList<int>{kColumnEpisodeNumber, kColumnEpisodeNumber}
            << u("朝ドラ ドラマ最終 映画祭 アニメ 天気");
        QTest::newRow("episode three times: ascending again")
            << QList<int>{kColumnEpisodeNumber, kColumnEpisodeNumber, kColumnEpisodeNumber}
            << u("天気 アニメ ドラマ最終 映画祭 朝ドラ");
        QTest::newRow("genre") << QList<int>{kColumnGenre}
                               << u("アニメ ドラマ最終 朝ドラ 天気 映画祭");
        QTest::newRow("length leaves the title order")
            << QList<int>{kColumnTitle, kColumnLength} << u("アニメ ドラマ最終 映画祭 朝ドラ 天気");
        QTest::newRow("marks leave the title order")
            << QList<int>{kColumnTitle, kColumnMarks} << u("アニメ ドラマ最終 映画祭 朝ドラ 天気");
    }
    void sortByColumn() {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, order);
        ListRig rig;
        rig.list->resize(1000, 300);  // every header in sight
        rig.list->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.list.get()));
        rig.list->firstPage();
        rig.fillAll();
        // Clicks go to the header's viewport, the widget that takes the header's mouse events.
        QHeaderView& header = *rig.list->listView().horizontalHeader();
        for (int position : clicks) {
            // A click on the middle of the header section, away from its resize zone.
            QTest::mouseClick(
                header.viewport(), Qt::LeftButton, {},
                QPoint(header.sectionViewportPosition(position) + header.sectionSize(position) / 2,
                       header.height() / 2));
            // A click may leave a fill pending, so it is run to its end before the next click.
            rig.fillAll();
        }
        QCOMPARE(rig.titles().join(QLatin1Char(' ')), order);
    }

    // Each number is -1 for any and the keyword empty for none; genre numbers are the recorder
    // genres of the rig's table. The keyword 映画 matches 映画祭 by its title and ドラマ最終 by its comment.
    // Genre 5 has no mapping, so nothing is listed.
    void filters_data() {
        QTest::addColumn<int>("genre");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("newOrFinal");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("titles");
        QTest::newRow("drama") << 2 << -1 << -1 << -1 << "" << u("朝ドラ ドラマ最終");
        QTest::newRow("film") << 0 << -1 << -1 << -1 << "" << u("映画祭");
        QTest::newRow("genre without a mapped programme") << 5 << -1 << -1 << -1 << "" << u("");
        QTest::newRow("channel 1") << -1 << 1 << -1 << -1 << "" << u("天気 ドラマ最終");
        QTest::newRow("morning band") << -1 << -1 << 0 << -1 << "" << u("朝ドラ 映画祭 天気");
        QTest::newRow("late-night band, nothing") << -1 << -1 << 1 << -1 << "" << u("");
        QTest::newRow("new series") << -1 << -1 << -1 << 0 << "" << u("朝ドラ");
        QTest::newRow("final episodes") << -1 << -1 << -1 << 1 << "" << u("ドラマ最終 アニメ");
        QTest::newRow("keyword in title or description")
            << -1 << -1 << -1 << -1 << u("映画") << u("映画祭 ドラマ最終");
        QTest::newRow("drama and final") << 2 << -1 << -1 << 1 << "" << u("ドラマ最終");
    }
    void filters() {
        QFETCH(int, genre);
        QFETCH(int, channel);
        QFETCH(int, band);
        QFETCH(int, newOrFinal);
        QFETCH(QString, keyword);
        QFETCH(QString, titles);
        ListRig rig;
        rig.list->firstPage();
        rig.fillAll();
        ProgrammeFilter& filter = rig.list->filter();
        filter.setGenreNo(genre);
        filter.setChannelIndex(channel);
        filter.setTimeBandIndex(band);
        filter.setNewOrFinal(newOrFinal);
        filter.setKeyword(toSjis(keyword));
        // The fill is run again after the filters are set, so the rows compared are the filtered
        // ones.
        rig.fillAll();
        QCOMPARE(rig.titles(), split(titles.toUtf8().constData()));

        // Back to "any": every programme again.
        filter.setGenreNo(-1);
        filter.setChannelIndex(-1);
        filter.setTimeBandIndex(-1);
        filter.setNewOrFinal(-1);
        filter.setKeyword({});
        rig.fillAll();
        QCOMPARE(rig.list->rowCount(), rig.guide.count());
    }

    void filterChangeRestartsOnlyOnARealChange() {
        ListRig rig;
        rig.list->firstPage();
        rig.fillAll();
        // Row 2 is selected, so a restart shows as the selection falling back to -1.
        rig.list->listView().setItemIndex(2);
        rig.list->filter().setGenreNo(-1);  // unchanged: the list stays as it is
        QCOMPARE(rig.list->listView().itemIndex(), 2);
        rig.list->filter().setGenreNo(2);
        // At most two rows: the drama filter matches two programmes, and the fill after the
        // restart may not have finished.
        QVERIFY(rig.list->rowCount() <= 2);
        QCOMPARE(rig.list->listView().itemIndex(), -1);
    }

    void backgroundFillReachesEveryProgrammeInBatches() {
        ListRig rig(false);
        constexpr int kCount = 2500;
        // Programmes in descending start order, so every batch lands all over the list.
        for (int i = 0; i < kCount; ++i)
            rig.guide.addItem(programme(i % 3, at(2026, 12, 13, 4, 0), 5));
        // Item i moves kCount - i minutes later: item 0 starts 2500 minutes on and item 2499 one
        // minute on, the reverse of cache order.
        for (int i = 0; i < kCount; ++i) {
            ProgrammeTime& start = rig.guide.item(i).dateTimeStart;
            start.incMinutes(kCount - i);
        }
        rig.list->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.list.get()));
        rig.list->firstPage();
        // firstPage() lists one row more than fits in view; each fillStep() adds kFillBatch more,
        // and the third step takes in everything left.
        const int firstPage = rig.list->listView().visibleRows() + 1;
        QVERIFY(firstPage > 1);
        QCOMPARE(rig.list->rowCount(), firstPage);
        QVERIFY(rig.list->pending());
        rig.list->fillStep();
        QCOMPARE(rig.list->rowCount(), firstPage + ProgrammeListPanel::kFillBatch);
        rig.list->fillStep();
        QCOMPARE(rig.list->rowCount(), firstPage + 2 * ProgrammeListPanel::kFillBatch);
        rig.list->fillStep();
        QCOMPARE(rig.list->rowCount(), kCount);
        QVERIFY(!rig.list->pending());
        // Every neighbouring pair is checked: no row may sort before the one above it under start
        // then channel.
        for (int i = 1; i < kCount; ++i)
            QVERIFY(!sortsBefore(*rig.list->programmeAt(i), *rig.list->programmeAt(i - 1),
                                 ProgrammeSortKey::StartThenChannel));

        // The timer does the same on its own.
        rig.list->setFillInterval(1);
        // With an interval of 1 the timer takes the steps; QTRY_COMPARE polls until the list is
        // full.
        rig.list->restart();
        QTRY_COMPARE(rig.list->rowCount(), kCount);
    }

    // After a sort the list is looked at from its top: the rows the fill sorts in above
    // the first screenful show there, rather than pushing the view down the list.
    void aListAtItsTopStaysThereWhileItFills() {
        ListRig rig(false);
        constexpr int kCount = 1500;
        // Titles in descending order: every batch sorts in above the rows shown.
        for (int i = 0; i < kCount; ++i) {
            auto p = programme(i % 3, at(2026, 12, 13, 4, 0), 5);
            // Titles run from 番組90000 down to 番組88501; all the numbers have five digits, so the
            // title sort puts 番組88501, that is 90000 - 1500 + 1, first.
            p->title = J("番組") + std::to_string(90000 - i);
            rig.guide.addItem(std::move(p));
        }
        rig.list->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.list.get()));
        rig.list->columnClick(kColumnTitle);
        QCOMPARE(rig.list->sortKey(), ProgrammeSortKey::Title);
        rig.fillAll();
        QCOMPARE(rig.list->rowCount(), kCount);
        // topRow() must still be 0, although every batch sorted rows in above the ones first
        // shown.
        QCOMPARE(rig.list->listView().topRow(), 0);
        QCOMPARE(fromSjis(rig.list->programmeAt(0)->title),
                 u("番組") + QString::number(90000 - kCount + 1));

        // Scrolled down, the rows in view stay in view.
        rig.list->listView().setTopRow(700);
        // The programme at the top of the scrolled view must still be the top row's after a
        // programme is added and the fill has run.
        const Programme* shown = rig.list->programmeAt(700);
        rig.guide.addItem(programme(0, at(2026, 12, 13, 4, 0), 5, "あ"));
        rig.fillAll();
        QCOMPARE(rig.list->programmeAt(rig.list->listView().topRow()), shown);
    }

    void followsTheCache() {
        ListRig rig;
        // With an interval of 1 the timer fills on its own; this test never calls fillStep().
        rig.list->setFillInterval(1);
        rig.list->firstPage();
        QTRY_COMPARE(rig.list->rowCount(), 5);
        // Added programmes follow from the timer.
        rig.guide.addItem(programme(0, at(2026, 12, 11, 9, 0), 30, "早い番組"));
        QTRY_COMPARE(rig.list->rowCount(), 6);
        // 早い番組 starts before every seed, so it sorts first.
        QCOMPARE(rig.titles().front(), u("早い番組"));
        // A programme announced as gone leaves at once.
        rig.guide.onItemDeleted.broadcast(&rig.guide.item(0));
        QCOMPARE(rig.list->rowCount(), 5);
        // 天気 was item 0 in cache order, so it is the programme announced gone.
        QVERIFY(!rig.titles().contains(u("天気")));
        // A cleared cache empties the list at once; what it gets next is listed.
        rig.guide.clear();
        QCOMPARE(rig.list->rowCount(), 0);
        rig.guide.addItem(programme(1, at(2026, 12, 13, 9, 0), 30, "次の番組"));
        QTRY_COMPARE(rig.titles(), QStringList{u("次の番組")});
    }

    void selectionIsReportedAndKeptWhileTheListGrows() {
        ListRig rig;
        rig.list->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.list.get()));
        rig.list->firstPage();
        rig.fillAll();
        // The spies are created after the fill, so they record only what the clicks and keys
        // cause.
        QSignalSpy selected(rig.list.get(), &ProgrammeListPanel::programmeSelected);
        QSignalSpy activated(rig.list.get(), &ProgrammeListPanel::programmeActivated);
        VirtualListView& view = rig.list->listView();
        // The centre of row 2's title cell is a point inside row 2, and hitRow must map it back to
        // 2.
        const QPoint row2 = view.visualRect(view.model()->index(2, 7)).center();
        QCOMPARE(view.hitRow(row2), 2);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, row2);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<const Programme*>(), rig.list->programmeAt(2));
        QCOMPARE(rig.list->selected(), rig.list->programmeAt(2));
        const Programme* chosen = rig.list->selected();

        // Down moves to row 3 and reports it; Up returns to row 2.
        QTest::keyClick(view.viewport(), Qt::Key_Down);
        QCOMPARE(selected.count(), 2);
        QCOMPARE(selected.at(1).at(0).value<const Programme*>(), rig.list->programmeAt(3));
        QTest::keyClick(view.viewport(), Qt::Key_Up);
        QCOMPARE(rig.list->selected(), chosen);

        // A double click on the selected row reports its programme as activated.
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, row2);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).value<const Programme*>(), chosen);

        // Programmes sorted in above it move the row, not the selection.
        selected.clear();
        // Both new programmes start before every seed, so they sort in above row 2 and push the
        // selected programme to row 4, with no new selection signal.
        rig.guide.addItem(programme(0, at(2026, 12, 11, 9, 0), 30, "前の番組"));
        rig.guide.addItem(programme(1, at(2026, 12, 11, 10, 0), 30, "前の番組2"));
        rig.fillAll();
        QCOMPARE(rig.list->rowCount(), 7);
        QCOMPARE(rig.list->selected(), chosen);
        QCOMPARE(view.itemIndex(), 4);
        QCOMPARE(selected.count(), 0);
        // Off every row: no row is hit.
        QCOMPARE(view.hitRow(QPoint(5, view.viewport()->height() - 1)), -1);
    }

    // The other view may have chosen another programme since: a click, or a right click
    // for the menu, on the row selected already reports it again.
    void pressOnTheSelectedRowReportsItAgain() {
        ListRig rig;
        rig.list->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.list.get()));
        rig.list->firstPage();
        rig.fillAll();
        VirtualListView& view = rig.list->listView();
        // Row 2 is selected from code before the spy exists, so the first click lands on a row
        // that is already selected.
        view.setItemIndex(2);
        QSignalSpy selected(rig.list.get(), &ProgrammeListPanel::programmeSelected);
        const QPoint row2 = view.visualRect(view.model()->index(2, 7)).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, row2);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<const Programme*>(), rig.list->programmeAt(2));
        // A right click on the same row reports it once more.
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, row2);
        QCOMPARE(selected.count(), 2);
        QCOMPARE(selected.at(1).at(0).value<const Programme*>(), rig.list->programmeAt(2));
        // Another row: reported once, as before.
        const QPoint row3 = view.visualRect(view.model()->index(3, 7)).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, row3);
        QCOMPARE(selected.count(), 3);
        QCOMPARE(selected.at(2).at(0).value<const Programme*>(), rig.list->programmeAt(3));
    }

    void weekdayColours() {
        ListRig rig;
        rig.list->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.list.get()));
        rig.list->firstPage();
        rig.fillAll();
        VirtualListView& view = rig.list->listView();
        // The viewport is grabbed after a full fill, and the date cells of three rows are then
        // scanned in the picture.
        const QImage image = view.viewport()->grab().toImage();
        auto cell = [&](const char* title) {
            return view.visualRect(view.model()->index(rig.rowOf(title), kColumnDate));
        };
        // Pure red and blue, matched within pixelsNear's tolerance, so anti-aliased text still
        // counts.
        const QColor red(0xFF, 0, 0), blue(0, 0, 0xFF);
        QVERIFY(pixelsNear(image, cell("映画祭"), red) > 0);  // Sunday
        QCOMPARE(pixelsNear(image, cell("映画祭"), blue), 0);
        QVERIFY(pixelsNear(image, cell("朝ドラ"), blue) > 0);  // Saturday
        QCOMPARE(pixelsNear(image, cell("朝ドラ"), red), 0);
        QCOMPARE(pixelsNear(image, cell("アニメ"), red), 0);  // Monday
        QCOMPARE(pixelsNear(image, cell("アニメ"), blue), 0);
    }

    void resizedColumnWidthsGoBackToTheSet() {
        ListRig rig;
        rig.list->firstPage();
        QSignalSpy resized(&rig.list->listView(), &VirtualListView::columnResized);
        // A resize through the header emits columnResized once and writes the new width back into
        // the column set.
        rig.list->listView().horizontalHeader()->resizeSection(kColumnTitle, 240);
        QCOMPARE(resized.count(), 1);
        QCOMPARE(rig.columns.columns.item(kColumnTitle).width, 240);
        // Rebuilding the columns is not a user's resize.
        rig.list->firstPage();
        QCOMPARE(resized.count(), 1);
        // The rebuilt column takes its width from the set, now 240.
        QCOMPARE(rig.list->listView().columnWidth(kColumnTitle), 240);
    }
};

class VirtualListViewTest : public QObject {
    Q_OBJECT
private slots:
    // step is rows per 120-unit notch: a negative delta moves down, and a positive one moves up
    // but not above row 0. Two notches at step 6 move 12 rows, and half a notch, -60, moves none.
    void wheelMovesByTheStep_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("top");
        QTest::newRow("a notch towards the user") << 2 << 0 << -120 << 2;
        QTest::newRow("a notch away from the user") << 2 << 10 << 120 << 8;
        QTest::newRow("away at the top stays") << 2 << 0 << 120 << 0;
        QTest::newRow("step 6, two notches") << 6 << 0 << -240 << 12;
        QTest::newRow("half a notch waits") << 6 << 6 << -60 << 6;
    }
    void wheelMovesByTheStep() {
        QFETCH(int, step);
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, top);
        // A bare view with one 80-pixel column and 100 rows 14 pixels high; the rows are the
        // addresses of the ints in items, which lives for the whole test.
        VirtualListView view;
        view.setColumns({{u("A"), 80}});
        std::vector<int> items(100);
        std::vector<const void*> rows;
        for (int& i : items) rows.push_back(&i);
        view.setRows(rows);
        view.setRowHeight(14);
        view.resize(200, 150);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setWheelStep(step);
        view.setTopRow(start);
        const QPoint at(20, 20);
        // Only the angle delta is set, and the pixel delta is left empty.
        QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
        QCOMPARE(view.topRow(), top);
    }

    void wideColumnsScrollSidewaysWithTheirHeader() {
        VirtualListView view;
        view.setColumns({{u("A"), 100}, {u("B"), 100}, {u("C"), 100}});
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Three 100-pixel columns fit the 400-pixel view. Widening the last to 500 makes 700
        // pixels in all, and a sideways range of 700 less the viewport's width.
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
        view.setColumnWidth(2, 500);
        // The range may be updated later, so it is polled.
        QTRY_VERIFY(view.horizontalScrollBar()->maximum() > 0);
        QCOMPARE(view.horizontalScrollBar()->maximum(), 700 - view.viewport()->width());
        view.horizontalScrollBar()->setValue(50);
        // The header's offset follows the scroll bar's position.
        QCOMPARE(view.horizontalHeader()->offset(), 50);

        // New rows keep the widths and the sideways position.
        int items[3] = {};
        view.setRows({&items[0], &items[1], &items[2]});
        QCOMPARE(view.columnWidth(2), 500);
        QCOMPARE(view.horizontalScrollBar()->value(), 50);
        QCOMPARE(view.horizontalHeader()->offset(), 50);
    }

    void columnsKeepAMinimumWidthAndReportClicks() {
        VirtualListView view;
        view.setColumns({{u("A"), 50}, {u("B"), 50}});
        view.resize(300, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Widths below kMinColumnWidth are raised to it.
        view.setColumnWidth(0, 5);
        QCOMPARE(view.columnWidth(0), VirtualListView::kMinColumnWidth);
        QSignalSpy clicked(&view, &VirtualListView::columnClicked);
        QHeaderView& header = *view.horizontalHeader();
        // 20 pixels into section 1 of two 50-pixel columns, clear of its edges; columnClicked
        // carries the position, 1.
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(1) + 20, header.height() / 2));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 1);
    }

    void rowsInsertAndDeleteByPosition() {
        VirtualListView view;
        int items[4] = {};
        // insertRow puts the data at that position and shifts the rows from there on, so after
        // inserting at 1 the order is 0, 3, 1, 2.
        for (int i = 0; i < 3; ++i) view.insertRow(i, &items[i]);
        view.insertRow(1, &items[3]);
        QCOMPARE(view.rows(),
                 (std::vector<const void*>{&items[0], &items[3], &items[1], &items[2]}));
        // Removing row 0 leaves 3, 1, 2, so items[1] is at 1 and items[0] is no longer found.
        view.removeRow(0);
        QCOMPARE(view.indexOfData(&items[1]), 1);
        QCOMPARE(view.indexOfData(&items[0]), -1);
    }
};

// Runs both test classes in one application. Each test object is scoped, so it is destroyed before
// the next runs, and the statuses are OR-ed, so a failure in either gives a non-zero result.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installJapaneseFont();
    int status = 0;
    {
        ProgrammeListTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        VirtualListViewTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "programme_list_test.moc"
