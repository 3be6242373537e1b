// The guide pane: filter boxes that reach both views, the chosen programme and its
// description, the popup menu's entries and when they can be used, reservation and web
// search requests; and the default window showing the guide emulator's programmes in
// its grid.

#include "views/guide_pane.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "app/guide_window.h"
#include "base/date_time.h"
#include "guide/reading_driver.h"
#include "guide_rig.h"
#include "runtime/shared_objects.h"
#include "sim/guide_sim.h"
#include "ui/qt_text.h"
#include "views/programme_grid.h"
#include "views/programme_list.h"
#include "views/recorder_tab.h"
#include "views/virtual_list_view.h"
#include "widget_support.h"

// Declares const Programme* as a meta-type; initTestCase registers it at run time so signals
// carrying that type can be recorded by QSignalSpy.
Q_DECLARE_METATYPE(const Programme*)

namespace {

// Returns the combo's entry texts in their index order, so a whole list of entries can be compared
// in one step.
QStringList items(const QComboBox& combo) {
    QStringList out;
    for (int i = 0; i < combo.count(); ++i) out << combo.itemText(i);
    return out;
}

// Returns the menu's action captions in menu order, separators included as empty texts.
QStringList captions(const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions()) out << a->text();
    return out;
}

// The rig's guide with a pane over it.
struct PaneRig {
    PaneRig() {
        // Three programmes: the first has a description, the second carries the final-episode
        // mark, and the third, whose third argument is 20 rather than 10, is the one the evening
        // band and the grid's opening view leave out; its description holds 映画, so a keyword
        // search finds it without a title match.
        rig.add(0, 12, 10, 0, 60, "映画の時間", "映画").comment = J("名作");
        rig.add(1, 12, 10, 0, 60, "連続ドラマ", "ドラマ").status.setValue(MarkFinal, true);
        rig.add(2, 12, 20, 0, 60, "夜のニュース", "ニュース").comment = J("映画の話題");
        // The list gets a single title column 200 wide.
        ListColumn& title = rig.columns.columns.add();
        title.mode = kColumnTitle;
        title.width = 200;
        // The grid's columns are set from the configured channels before the pane is built over
        // them.
        gridColumns.setDefault(rig.config.channels);
        pane = std::make_unique<GuidePane>(GuidePaneSources{.guide = rig.guide,
                                                            .columns = rig.columns,
                                                            .gridColumns = gridColumns,
                                                            .channels = rig.config.channels,
                                                            .recorders = rig.config.recorders,
                                                            .genres = rig.config.genres,
                                                            .timeBands = rig.timeBands,
                                                            .runners = &rig.runners,
                                                            .searchEngines = rig.engines,
                                                            .searchHistory = rig.history,
                                                            .now = rig.now,
                                                            .messages = rig.seams.messages});
        pane->resize(800, 700);
        pane->show();
        // loadViews runs after show, and fillList runs after loadViews, so the list already holds
        // rows when a test begins.
        pane->loadViews();
        fillList();
    }
    ProgrammeListPanel& list() { return pane->programmeList(); }
    ProgrammeGrid& grid() { return pane->programmeGrid(); }
    void fillList() {
        // The list fills in steps; this runs fillStep until nothing is pending, stopping after 100
        // steps so a list that never finishes cannot hang the test.
        for (int guard = 0; list().pending() && guard < 100; ++guard) list().fillStep();
    }
    QStringList listTitles() {
        // It refills first, so the titles reflect a filter change made just before.
        fillList();
        QStringList out;
        for (int i = 0; i < list().rowCount(); ++i) out << fromSjis(list().programmeAt(i)->title);
        return out;
    }
    QStringList gridTitles() {
        QStringList out;
        // Grid titles come in the order of grid().cells(), so a comparison also checks which cells
        // exist.
        for (const GridCell& c : grid().cells()) out << fromSjis(c.programme->title);
        return out;
    }
    // Looks up a menu among the pane's children by its object name.
    QMenu& menu(const char* name) { return child<QMenu>(*pane, name); }

    GuideRig rig;
    GridColumns gridColumns;
    std::unique_ptr<GuidePane> pane;
};

}  // namespace

class GuidePaneTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests, so every QSignalSpy on programmeSelected can record its
    // argument.
    void initTestCase() { qRegisterMetaType<const Programme*>(); }

    void filterBarAndPages() {
        PaneRig r;
        GuidePane& pane = *r.pane;
        QCOMPARE(
            items(child<QComboBox>(pane, "CBoxGenru")),
            (QStringList{u("全てのジャンル"), u("映画"), u("音楽"), u("ドラマ"), u("アニメ／特撮"),
                         u("スポーツ"), u("ドキュメンタリ／教養"), u("劇場／公演"), u("趣味教育"),
                         u("バラエティ"), u("他"), u("なし")}));
        // Only the first three channel entries are checked: the "all" entry, then one entry per
        // configured channel in order.
        QCOMPARE(items(child<QComboBox>(pane, "CBoxChName")).mid(0, 3),
                 (QStringList{u("全てのチャンネル"), u("局0"), u("局1")}));
        QCOMPARE(items(child<QComboBox>(pane, "CBoxTimeRect")),
                 (QStringList{u("全て"), u("朝"), u("夜")}));
        QCOMPARE(items(child<QComboBox>(pane, "CBoxNewEnd")),
                 (QStringList{u("全て"), u("新番組"), u("最終回")}));
        QVERIFY(child<QComboBox>(pane, "CBoxSearch").isEditable());
        const QStringList bands{u("ジャンル"), u("放送局"), u("時間帯"), u("新／最"), u("検索")};
        QStringList labels;
        // Labels are gathered in findChildren order, and the programme count label is skipped
        // because its text changes with the guide.
        for (const QLabel* label : child<QWidget>(pane, "CoolBar").findChildren<QLabel*>())
            if (label->objectName() != QStringLiteral("LabelTvCount")) labels << label->text();
        QCOMPARE(labels, bands);
        QTabWidget& pages = pane.pageControl();
        QCOMPARE(pages.tabText(0), u("リスト表示"));
        QCOMPARE(pages.tabText(1), u("ＴＶ欄表示"));
        // The pane opens on its second page, the grid.
        QCOMPARE(pages.currentIndex(), 1);
        QCOMPARE(r.listTitles().size(), 3);
        QCOMPARE(r.grid().cells().size(), size_t(2));  // the evening is out of view
        // A right click in the grid chooses the programme there and opens the menu.
        const QPoint at(40, 60);
        // The right press chooses the programme under the point first; the context menu event sent
        // after it opens the popup for that choice.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at,
                                    r.grid().surface().mapToGlobal(at));
        QTest::mousePress(&r.grid().surface(), Qt::RightButton, {}, at);
        QApplication::sendEvent(&r.grid().surface(), &menuEvent);
        // QTRY_VERIFY waits because the popup may become visible only after events are processed.
        QTRY_VERIFY(pane.popupMenu().isVisible());
        QCOMPARE(fromSjis(pane.currentProgramme()->title), u("映画の時間"));
        // Closing the popup keeps it from outliving the rig.
        pane.popupMenu().close();
    }

    void filtersReachBothViews_data() {
        // An entry of -1 means the box is the editable search box and text is typed into it
        // instead.
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("text");  // for the search box
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("gridded");
        QTest::newRow("genre: film")
            << u("CBoxGenru") << 1 << QString() << QStringList{u("映画の時間")}
            << QStringList{u("映画の時間")};
        QTest::newRow("channel 1") << u("CBoxChName") << 2 << QString()
                                   << QStringList{u("連続ドラマ")} << QStringList{u("連続ドラマ")};
        QTest::newRow("time band: evening") << u("CBoxTimeRect") << 2 << QString()
                                            << QStringList{u("夜のニュース")} << QStringList{};
        QTest::newRow("final episodes")
            << u("CBoxNewEnd") << 2 << QString() << QStringList{u("連続ドラマ")}
            << QStringList{u("連続ドラマ")};
        // The list finds both programmes, one by its title and the other by its description; the
        // grid leaves the evening programme out because it is not in view.
        QTest::newRow("keyword in a title or a description")
            << u("CBoxSearch") << -1 << u("映画") << QStringList{u("映画の時間"), u("夜のニュース")}
            << QStringList{u("映画の時間")};
    }
    void filtersReachBothViews() {
        QFETCH(QString, box);
        QFETCH(int, entry);
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, gridded);
        PaneRig r;
        // The box name is turned into Latin-1 bytes because child() takes a C string object name.
        QComboBox& combo = child<QComboBox>(*r.pane, box.toLatin1().constData());
        if (entry >= 0)
            combo.setCurrentIndex(entry);
        else
            combo.lineEdit()->insert(text);
        QCOMPARE(r.listTitles(), listed);
        QCOMPARE(r.gridTitles(), gridded);
        // Back to "all" brings everything back in both.
        if (entry >= 0)
            combo.setCurrentIndex(0);
        else
            combo.lineEdit()->clear();
        QCOMPARE(r.listTitles().size(), 3);
        QCOMPARE(r.grid().cells().size(), size_t(2));
    }

    void searchGoesIntoTheHistoryOnLeaving() {
        PaneRig r;
        QComboBox& search = child<QComboBox>(*r.pane, "CBoxSearch");
        // One entry is already in the history before the search is typed.
        r.rig.history.add(J("ドラマ"));
        search.lineEdit()->setFocus();
        search.lineEdit()->insert(u("映画"));
        QCOMPARE(r.rig.history.count(), 1);  // not while typing
        // A focus-out with the tab reason counts as leaving the box: the typed text goes into the
        // history as the newest entry, at index 0.
        QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(search.lineEdit(), &leaving);
        QCOMPARE(r.rig.history.count(), 2);
        QCOMPARE(fromSjis(r.rig.history.item(0)), u("映画"));
        // The box's list is rebuilt from the history, newest first, and the typed text stays
        // shown.
        QCOMPARE(items(search), (QStringList{u("映画"), u("ドラマ")}));
        QCOMPARE(search.currentText(), u("映画"));
    }

    // A real move of the focus, as a click into the list makes it, leaves the box too.
    void searchGoesIntoTheHistoryWhenTheFocusMovesToTheList() {
        PaneRig r;
        QComboBox& search = child<QComboBox>(*r.pane, "CBoxSearch");
        r.pane->activateWindow();
        // The window must be active for setFocus and the click to move focus for real.
        QVERIFY(QTest::qWaitForWindowActive(r.pane.get()));
        search.lineEdit()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(search.lineEdit()->hasFocus());
        search.lineEdit()->insert(u("映画"));
        QCOMPARE(r.rig.history.count(), 0);
        VirtualListView& view = child<VirtualListView>(*r.pane, "ListView");
        // A click in the list's viewport moves focus out of the search box, which commits the text
        // just as an explicit focus-out does.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        QTRY_VERIFY(!search.hasFocus());
        QCOMPARE(r.rig.history.count(), 1);
        QCOMPARE(fromSjis(r.rig.history.item(0)), u("映画"));
        // With an empty history at the start, the committed text is the only entry.
        QCOMPARE(items(search), QStringList{u("映画")});
    }

    // Opening the box's own list, or another window taking the focus for a while, is
    // not leaving the box: the history stays as it is.
    void searchStaysOutOfTheHistoryWhileTheFocusIsAwayForAMoment() {
        PaneRig r;
        QComboBox& search = child<QComboBox>(*r.pane, "CBoxSearch");
        r.rig.history.add(J("ドラマ"));
        // loadViews again so the box's drop-down holds the entry added to the history after the
        // rig was built.
        r.pane->loadViews();  // the box's list holds the history
        r.pane->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(r.pane.get()));
        search.lineEdit()->setFocus();
        QTRY_VERIFY(search.lineEdit()->hasFocus());
        search.lineEdit()->insert(u("映画"));
        search.showPopup();
        QTRY_VERIFY(search.view()->isVisible());
        QCOMPARE(r.rig.history.count(), 1);
        search.hidePopup();
        // Losing focus because another window became active is not treated as leaving, so the
        // history keeps one entry and the text stays.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(search.lineEdit(), &away);
        QCOMPARE(r.rig.history.count(), 1);
        QCOMPARE(search.currentText(), u("映画"));
    }

    void choiceInEitherViewShowsItsDescription() {
        PaneRig r;
        QSignalSpy chosen(r.pane.get(), &GuidePane::programmeSelected);
        QPlainTextEdit& memo = child<QPlainTextEdit>(*r.pane, "MemoComment");
        // A press in the grid chooses the film, emits programmeSelected once and shows its
        // description in the memo.
        r.grid().pressAt(40, 60);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(fromSjis(r.pane->currentProgramme()->title), u("映画の時間"));
        QCOMPARE(memo.toPlainText(), u("名作"));
        const int row = r.listTitles().indexOf(u("夜のニュース"));
        // Choosing a row in the list also emits programmeSelected, and the memo follows that
        // choice.
        r.list().listView().setItemIndex(row);
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(memo.toPlainText(), u("映画の話題"));
        // A cleared guide takes the choice along.
        r.rig.guide.clear();
        QVERIFY(!r.pane->currentProgramme());
    }

    void popupEntries_data() {
        // reserve is expected only when a receiver is connected, a programme is chosen and the
        // recorder's list was read; search needs only a chosen programme.
        QTest::addColumn<bool>("receiver");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("readOk");
        QTest::addColumn<bool>("reserve");
        QTest::addColumn<bool>("search");
        QTest::newRow("everything there") << true << true << true << true << true;
        QTest::newRow("no receiver yet") << false << true << true << false << true;
        QTest::newRow("nothing chosen") << true << false << true << false << false;
        QTest::newRow("list not read") << true << true << false << false << true;
    }
    void popupEntries() {
        QFETCH(bool, receiver);
        QFETCH(bool, chosen);
        QFETCH(bool, readOk);
        QFETCH(bool, reserve);
        QFETCH(bool, search);
        PaneRig r;
        QCOMPARE(captions(child<QMenu>(*r.pane, "PMenuTv")),
                 (QStringList{u("録画予約"), u("検索"), u("最新の情報に更新")}));
        QVERIFY(!child<QAction>(*r.pane, "MenuRefresh").isEnabled());  // no reading driver
        QMenu& searchMenu = r.menu("MenuSearch");
        QCOMPARE(captions(searchMenu), (QStringList{u("Google"), u("番組サイト")}));
        // The first search engine carries Ctrl+G as its shortcut.
        QCOMPARE(searchMenu.actions()[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
        std::vector<std::pair<const Programme*, int>> asked;
        // Without a connected receiver, the reservation entry stays disabled even when all else is
        // ready.
        if (receiver)
            connect(r.pane.get(), &GuidePane::reserveRequested, r.pane.get(),
                    [&asked](const Programme& p, int recorder) {
                        asked.push_back({&p, recorder});
                    });
        if (chosen) r.grid().pressAt(40, 60);
        // readOk is set on runner 0 before preparePopup, which reads it when it sets the entries'
        // enabled state.
        r.rig.runners.items(0).readOk = readOk;
        r.pane->preparePopup();
        QMenu& rec = r.menu("MenuRec");
        // There is one recorder entry per configured recorder; the rig has one, RD1.
        QCOMPARE(captions(rec), QStringList{u("RD1")});
        QCOMPARE(rec.actions()[0]->isEnabled(), reserve);
        for (QAction* a : searchMenu.actions()) QCOMPARE(a->isEnabled(), search);
        // The entry is triggered in every row; QAction::trigger does nothing on a disabled action,
        // so asked stays empty when reserve is false.
        rec.actions()[0]->trigger();
        QCOMPARE(asked.size(), size_t(reserve ? 1 : 0));
        if (reserve) {
            // The request carries the current programme and recorder index 0.
            QCOMPARE(asked[0].first, r.pane->currentProgramme());
            QCOMPARE(asked[0].second, 0);
        }
    }

    void doubleClickInTheListReservesOnTheFirstRecorder() {
        PaneRig r;
        std::vector<std::pair<QString, int>> asked;
        connect(r.pane.get(), &GuidePane::reserveRequested, r.pane.get(),
                [&asked](const Programme& p, int recorder) {
                    asked.push_back({fromSjis(p.title), recorder});
                });
        VirtualListView& view = r.list().listView();
        const int row = r.listTitles().indexOf(u("連続ドラマ"));
        // The signal is emitted directly, which stands in for the double click; it asks for a
        // reservation on recorder 0 without any menu.
        emit view.rowDoubleClicked(row);
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].first, u("連続ドラマ"));
        QCOMPARE(asked[0].second, 0);
    }

    void webSearchAddress_data() {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("image");
        // "ニュース" in CP932: 83 6A, 83 85, 81 5B, 83 58; both bytes of a character are
        // encoded, even where the second is a letter.
        QTest::newRow("prefix and title")
            << 0 << QStringLiteral("https://www.google.co.jp/search?q=%83%6A%83%85%81%5B%83%58")
            << QStringLiteral("search_google.gif");
        // The second engine puts a suffix after the encoded title; each engine row also names its
        // image.
        QTest::newRow("with a suffix")
            << 1 << QStringLiteral("https://example.jp/t/%83%6A%83%85%81%5B%83%58.html")
            << QStringLiteral("site.gif");
    }
    void webSearchAddress() {
        QFETCH(int, engine);
        QFETCH(QString, address);
        QFETCH(QString, image);
        PaneRig r;
        // A fourth programme is added on channel 3, and redraw gives it a grid cell to press.
        r.rig.add(3, 12, 10, 0, 60, "ニュース");
        r.grid().redraw();
        std::vector<std::pair<SjisString, SjisString>> asked;
        connect(r.pane.get(), &GuidePane::webSearchRequested, r.pane.get(),
                [&asked](const SjisString& a, const SjisString& i) {
                    asked.push_back({a, i});
                });
        // Before any programme is chosen, triggering an engine asks for nothing.
        r.menu("MenuSearch").actions()[engine]->trigger();  // nothing chosen: nothing asked
        QVERIFY(asked.empty());
        // The press lands 5 pixels into the fourth column past a 20-pixel offset; with a column
        // width of 100 it is at x 325.
        r.grid().pressAt(20 + 3 * r.grid().columnWidth() + 5, 60);
        QCOMPARE(fromSjis(r.pane->currentProgramme()->title), u("ニュース"));
        // preparePopup runs before the trigger so the engine entries are enabled for the new
        // choice.
        r.pane->preparePopup();
        r.menu("MenuSearch").actions()[engine]->trigger();
        QCOMPARE(asked.size(), size_t(1));
        // The first value is the address and the second the image; both are SJIS strings, read
        // here through fromStdString.
        QCOMPARE(QString::fromStdString(asked[0].first), address);
        QCOMPARE(QString::fromStdString(asked[0].second), image);
    }

    // An engine's shortcut searches for the programme chosen last, without the menu
    // having been opened since.
    void engineShortcutSearchesTheChosenProgramme() {
        PaneRig r;
        std::vector<SjisString> asked;
        connect(
            r.pane.get(), &GuidePane::webSearchRequested, r.pane.get(),
            [&asked](const SjisString& address, const SjisString&) { asked.push_back(address); });
        r.pane->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(r.pane.get()));
        QTest::mouseClick(&r.grid().surface(), Qt::LeftButton, {}, QPoint(40, 60));
        QCOMPARE(fromSjis(r.pane->currentProgramme()->title), u("映画の時間"));
        // Ctrl+G is sent to the grid while its window is active, and the search runs without the
        // popup being prepared again.
        QTest::keyClick(&r.grid(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(asked.size(), size_t(1));
        // 34 is the length of the Google prefix shown here, so only the prefix is compared and not
        // the encoded title.
        QCOMPARE(QString::fromStdString(asked[0]).left(34),
                 QStringLiteral("https://www.google.co.jp/search?q="));
        // The programme gone, the shortcut does nothing.
        r.rig.guide.clear();
        QTest::keyClick(&r.grid(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(asked.size(), size_t(1));
    }

    // The default window on the guide emulator: its grid shows a cell for every programme
    // of the hours in view on every channel in view, and a reload starts over.
    void defaultWindowShowsTheEmulatedGuide() {
        GuideSim sim;
        // The emulator serves the guide sites whose addresses go into the configuration below.
        sim.start();
        // A reservation on 4ch within the hours the grid opens on.
        const DateTime today = SystemClock().now();
        // The reservation starts at the next hour, clipped to 23; at 23 it starts at the current
        // hour, at 22 it starts at 23.
        const int hour = std::min(today.hour + 1, 23);
        static const char* const weekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
        char date[32];
        // The date reads year/month/day and an opening bracket, and the weekday follows it;
        // weekdays[dayOfWeek() - 1] makes dayOfWeek 1 for Sunday and 7 for Saturday.
        std::snprintf(date, sizeof date, "%04d/%02d/%02d(", today.year, today.month, today.day);
        auto recorder = startRecorder(
            {RecorderSeed{.title = J("予約番組"),
                          .channel = "4",
                          .date = SjisString(date) + J(weekdays[today.dayOfWeek() - 1]) + ")",
                          .startHour = hour,
                          .startMinute = 0,
                          .endHour = hour,
                          .endMinute = 50}});
        AppFixture data;
        data.copyShippedData();
        // The recorder entry RD1 points at the started recorder's port, and the [TvSite] lines
        // point at the emulator's three sites.
        writeConfig(data, {recorderEntry("RD1", recorder->port())}, {},
                    {"[TvSite]", "TvGuide=" + sim.sites().tvGuide,
                     "CsAnalog=" + sim.sites().csAnalog, "CsDigital=" + sim.sites().csDigital});
        {
            // Tokyo's first grid page, all visible.
            SectionedText config;
            // The channel section is replaced in the saved config.ini before the window is built,
            // so the window reads the emulator's channels.
            data.loadConfig(config);
            ChannelTable channels;
            sim.addTvGuideChannels(channels, "0013");
            KeyedRecord lines;
            channels.writeSection(lines);
            config.setSection("Channel", lines.lines);
            config.saveToFile((data.folder() / "config.ini").string());
        }
        QtSeams seams;
        // The window reaches its shared state through shared(), which the blocks below read and
        // change.
        GuideWindow form(seams.make(data.folder()), {});
        {
            // The recorder receives each channel on its number ("4ch" on 4).
            Configuration& config = *shared().config;
            Recorder& rd = config.recorders.item(0);
            // After syncing with the configured channels, each recorder channel takes the source
            // number of the configured channel with the same name.
            syncWithChannels(config.channels, rd.channels);
            for (int i = 0; i < rd.channels.count(); ++i)
                for (int c = 0; c < config.channels.count(); ++c)
                    if (config.channels.item(c).name == rd.channels.item(i).name)
                        rd.channels.item(i).line = config.channels.item(c).sourceNumber;
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        GuidePane& pane = form.guidePane();
        ProgrammeGrid& grid = pane.programmeGrid();
        QVERIFY(grid.isVisible());
        const GuideCache& guide = *shared().guide;
        const long long from = grid.windowStart().linearMinutes();
        const long long to = grid.windowEnd().linearMinutes();
        // Only channels that both exist and have a grid column count as shown; at least three are
        // needed.
        const int shown = std::min(grid.channelCount(), grid.columns().count());
        QVERIFY(shown >= 3);
        // Every channel in view holds programmes up to the window's end.
        auto covered = [&] {
            for (int k = 0; k < shown; ++k) {
                const int channel = grid.columns().item(k);
                // A column whose channel index is past the guide's channel list means the guide is
                // not read that far yet.
                if (channel >= guide.channelListCount()) return false;
                bool reaches = false;
                for (const Programme* p : guide.channels(channel))
                    reaches = reaches || p->dateTimeStop.linearMinutes() >= to;
                if (!reaches) return false;
            }
            return true;
        };
        // Reading the emulated guide can take long, hence a 90-second wait until every shown
        // channel reaches the window's end.
        QTRY_VERIFY_WITH_TIMEOUT(covered(), 90000);
        QTRY_VERIFY_WITH_TIMEOUT(!grid.cells().empty(), 5000);
        grid.redraw();
        int expected = 0;
        for (int k = 0; k < shown; ++k) {
            for (const Programme* p : guide.channels(grid.columns().item(k))) {
                // Only programmes that overlap the window count: those starting at or after its
                // end, or stopping at or before its start, are skipped.
                if (p->dateTimeStart.linearMinutes() >= to ||
                    p->dateTimeStop.linearMinutes() <= from)
                    continue;
                ++expected;
                const GridRect r = grid.rectOf(p);
                QVERIFY2(r.right > r.left, qPrintable(fromSjis(p->title)));
                // Each cell's left edge is the ruler width plus k column widths; with width 100
                // the third column (k 2) starts 200 pixels past the ruler.
                QCOMPARE(r.left, ProgrammeGrid::kRulerWidth + k * grid.columnWidth());
            }
        }
        // One cell per overlapping programme, so the grid draws neither more nor fewer than the
        // guide holds for the view.
        QCOMPARE(int(grid.cells().size()), expected);
        // The count label shows the whole guide's programme count, not just the cells in view.
        QTRY_COMPARE(form.labelTvCount().text(), u("番組数: ") + QString::number(guide.count()));
        // The recorder's list, once read, is marked in 4ch's column.
        QTRY_COMPARE_WITH_TIMEOUT(grid.marks().size(), size_t(1), 20000);
        const GridMark& mark = grid.marks()[0];
        // The mark's column comes from its left edge: with the ruler at R and width 100, a left
        // edge of R + 200 gives (208) / 100 = column 2.
        const int column = (mark.rect.left + 8 - ProgrammeGrid::kRulerWidth) / grid.columnWidth();
        QCOMPARE(shared().config->channels.item(grid.columns().item(column)).sourceNumber, 4);
        // "最新の状態に更新" starts the lists afresh: the mark of the old list goes at once.
        child<QAction>(form.recorderTab().page(0).popupMenu(), "MenuRefresh").trigger();
        QCoreApplication::processEvents();
        QVERIFY(grid.marks().empty());
        QTRY_COMPARE_WITH_TIMEOUT(grid.marks().size(), size_t(1), 20000);
        // A screenshot is saved only when this environment variable names a folder.
        if (const char* shots = std::getenv("TAVIMORA_SHOTS")) {
            form.resize(1280, 800);
            QTest::qWait(300);
            form.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/default_window.png"));
        }

        // Reading the guide again after the user's OK: filters back to "all", the guide
        // starts over.
        child<QComboBox>(pane, "CBoxGenru").setCurrentIndex(3);
        // The message seam answers Yes to the confirmation, so the refresh goes ahead.
        seams.messages.confirm = MsgResult::Yes;
        child<QAction>(pane, "MenuRefresh").trigger();
        QVERIFY(seams.messages.has(MsgKind::Confirmation,
                                   J("番組データを読み込み直しますがよろしいですか？")));
        QCOMPARE(child<QComboBox>(pane, "CBoxGenru").currentIndex(), 0);
        // Both views' filters return to genre -1, the "all" value, and the grid refills from the
        // guide read anew.
        QCOMPARE(grid.filter().genreNo(), -1);
        QCOMPARE(pane.programmeList().filter().genreNo(), -1);
        QTRY_VERIFY_WITH_TIMEOUT(!grid.cells().empty(), 60000);
    }
};

QTEST_MAIN(GuidePaneTest)
#include "guide_pane_test.moc"
