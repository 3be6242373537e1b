// The programme list over awkward guides: nothing listed, empty and huge titles, a title
// cut inside a character, zero and 23-hour programmes, a channel without programmes,
// 200 channels. Each must fill to its end and draw, and every cell's text must end
// cleanly where the column cuts it.

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "guide/guide_cache.h"
#include "guide_support.h"
#include "records/genres.h"
#include "records/list_columns.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "ui/qt_platform.h"
#include "ui/qt_text.h"
#include "views/programme_list.h"
#include "views/virtual_list_view.h"
#include "widget_support.h"

namespace {

// Concatenates `times` copies of J(utf8); the 5,000-character title is built this way, as is the
// long channel name.
SjisString repeated(const char* utf8, int times) {
    SjisString out;
    for (int i = 0; i < times; ++i) out += J(utf8);
    return out;
}

// One programme to put in the guide: the channel index it airs on, its length in minutes and its
// title as stored.
struct Item {
    int channel;
    int minutes;
    SjisString title;
};

// One awkward guide and what the list must make of it; cases are found by name, both for the data
// rows and for the huge-title test.
struct BadGuide {
    const char* name;
    int channels;
    SjisString channelName;  // followed by the channel's number
    std::vector<Item> items;
    int channelFilter;  // -1: any
    int rows;           // expected after the fill
    // One cell to look at in the first row (column mode, what it shows); mode -1: none.
    int mode;
    QString shows;
};

std::vector<BadGuide> badGuides() {
    const SjisString cut = J("番組") + "\x94";  // the last character's second byte lost
    std::vector<Item> everyChannel;
    for (int c = 0; c < 200; ++c) everyChannel.push_back({c, 30, J("番組")});
    everyChannel.push_back({250, 30, J("局のない番組")});  // beyond the table
    // The expected rows follow from items and filter. With channel filter 1 and programmes only on
    // channels 0 and 2, nothing is listed. 200 channels with one programme each, plus the one on
    // channel 250, give 201 rows, so a programme outside the channel table is still listed. The
    // lengths show the column's padding: 0 gets three spaces and 1380 (23 times 60) none, the
    // number filling four places either way.
    return {
        {"no programmes", 3, J("局"), {}, -1, 0, -1, {}},
        {"empty title", 3, J("局"), {{0, 30, ""}}, -1, 1, kColumnTitle, u("")},
        {"5,000-character title", 3, J("局"), {{0, 30, repeated("番", 5000)}}, -1, 1, -1, {}},
        {"5,000-character ASCII title",
         3,
         J("局"),
         {{0, 30, std::string(5000, 'W')}},
         -1,
         1,
         -1,
         {}},
        {"title cut inside a character",
         3,
         J("局"),
         {{0, 30, cut}},
         -1,
         1,
         kColumnTitle,
         u("番組")},
        {"0 minutes", 3, J("局"), {{0, 0, J("時報")}}, -1, 1, kColumnLength, u("   0分")},
        {"23 hours", 3, J("局"), {{0, 23 * 60, J("長時間")}}, -1, 1, kColumnLength, u("1380分")},
        {"channel without programmes",
         3,
         J("局"),
         {{0, 30, J("番組")}, {2, 30, J("番組")}},
         1,
         0,
         -1,
         {}},
        {"200 channels with long names",
         200,
         repeated("とても長い放送局の名前", 5),
         everyChannel,
         -1,
         201,
         -1,
         {}},
    };
}

// Builds the channel table, one column per mode and the guide for one case, then the panel over
// them, with the case's channel filter set before any fill starts.
struct Rig {
    explicit Rig(const BadGuide& bad) {
        // Channels are named channelName plus their index, and every one is made visible; with the
        // long name each channel cell is far wider than its 60-pixel column.
        for (int i = 0; i < bad.channels; ++i) {
            Channel& c = channels.add();
            c.name = bad.channelName + std::to_string(i);
            c.visible = 1;
        }
        // The title column gets 160 pixels and every other column 60; the cut checks measure text
        // against these widths.
        for (int mode = 0; mode <= kColumnGenre; ++mode) {
            ListColumn& c = columns.columns.add();
            c.mode = mode;
            c.caption = J("列");
            c.width = mode == kColumnTitle ? 160 : 60;
        }
        for (const Item& item : bad.items) {
            // Every programme starts at the same time, one day after `now`, so only channel,
            // length and title tell them apart.
            auto p = programme(item.channel, at(2026, 12, 13, 4, 0), item.minutes);
            p->title = item.title;
            guide.addItem(std::move(p));
        }
        list = std::make_unique<ProgrammeListPanel>(ProgrammeListSources{.guide = guide,
                                                                         .columns = columns,
                                                                         .channels = channels,
                                                                         .recorders = recorders,
                                                                         .genres = genres,
                                                                         .timeBands = timeBands});
        list->resize(900, 300);
        list->filter().setChannelIndex(bad.channelFilter);
    }

    // Members are built in the order declared: dir, now, timers and channels must stay above
    // guide, and models above recorders, because those initialisers read them. list comes last, so
    // it is destroyed first, before the tables it refers to.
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

}  // namespace

class ProgrammeListBadInputTest : public QObject {
    Q_OBJECT
private slots:
    // Each row carries only the case's index; the test rebuilds the case from badGuides().
    void badGuidesFillDrawAndCutCleanly_data() {
        QTest::addColumn<int>("index");
        const auto guides = badGuides();
        for (size_t i = 0; i < guides.size(); ++i)
            QTest::newRow(guides[i].name) << static_cast<int>(i);
    }

    void badGuidesFillDrawAndCutCleanly() {
        QFETCH(int, index);
        const BadGuide bad = badGuides()[static_cast<size_t>(index)];
        Rig rig(bad);
        ProgrammeListPanel& list = *rig.list;
        list.show();
        // The panel is shown and exposed before the fill, so the grab below draws a real window.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.restart();
        // At most 100 steps: a fill that never finishes ends the loop and fails the next check
        // instead of hanging the test.
        for (int guard = 0; list.pending() && guard < 100; ++guard) list.fillStep();
        QVERIFY(!list.pending());
        QCOMPARE(list.rowCount(), bad.rows);
        const QPixmap drawn = list.grab();
        QVERIFY(!drawn.isNull());
        // To look at: TAVIMORA_SHOT_DIR keeps each case's picture.
        if (const QByteArray shots = qgetenv("TAVIMORA_SHOT_DIR"); !shots.isEmpty())
            drawn.save(QString::fromLocal8Bit(shots) +
                       QStringLiteral("/list-bad-%1.png").arg(index));

        const QFontMetrics metrics(list.listView().font());
        for (int row = 0; row < list.rowCount(); ++row) {
            for (int column = 0; column < list.listView().columnCount(); ++column) {
                // full is the cell's whole text and shown what fits its column; the message quotes
                // only 40 shown characters, so a 5,000-character title stays readable.
                const QString full = list.cellText(row, column);
                const QString shown = list.shownText(row, column);
                const QString where = QStringLiteral("row %1 column %2: \"%3\"")
                                          .arg(row)
                                          .arg(column)
                                          .arg(shown.left(40));
                // No cell may show the replacement character; the title cut inside a character is
                // the case that tests this.
                QVERIFY2(!shown.contains(QChar::ReplacementCharacter), qPrintable(where));
                // The shown text must fit the column's width with one pixel to spare, measured in
                // the list view's font.
                QVERIFY2(
                    metrics.horizontalAdvance(shown) <= list.listView().columnWidth(column) - 1,
                    qPrintable(where));
                if (shown == full) continue;
                // Cut: whole characters of the text, then the ellipsis.
                QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(where));
                // chopped(1) drops the ellipsis; what is left must begin the full text, so the cut
                // falls between whole characters.
                QVERIFY2(full.startsWith(shown.chopped(1)), qPrintable(where));
            }
        }
        // Where a case names a mode, the first row's cell must show exactly that text; for the cut
        // title it is only the two whole characters.
        if (bad.mode >= 0) QCOMPARE(list.shownText(0, bad.mode), bad.shows);
    }

    // The longest title is cut to its column, not drawn past it.
    void hugeTitleShowsItsStartAndAnEllipsis() {
        const auto guides = badGuides();
        // Looks the case up by its name, so renaming it in badGuides() breaks this test.
        Rig rig(*std::find_if(guides.begin(), guides.end(), [](const BadGuide& g) {
            return std::string_view(g.name) == "5,000-character title";
        }));
        // The panel is never shown and the fill never stepped; the test relies on restart() alone
        // putting row 0 in.
        rig.list->restart();
        const QString shown = rig.list->shownText(0, kColumnTitle);
        // More than the ellipsis and a few characters, yet far fewer than the title's 5,000.
        QVERIFY(shown.size() > 3);
        QVERIFY(shown.size() < 100);
        // Every character before the ellipsis is the repeated one, so what shows is a true start
        // of the title.
        QCOMPARE(shown.chopped(1), QString(shown.size() - 1, u("番").front()));
        QVERIFY(shown.endsWith(QChar(0x2026)));
    }
};

// Builds the application and runs every slot of the test class.
QTEST_MAIN(ProgrammeListBadInputTest)
#include "programme_list_bad_input_test.moc"
