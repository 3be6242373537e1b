/*
 * Qt widget tests for the application's windows: the main guide window with its three tabs, menus
 * and start-page strip; the simple window, whose filter bar drives the programme list; the about
 * dialog; the progress window; and the backup window. Most tests build a window from an AppFixture
 * folder holding the shipped data, find widgets by object name through child<>, and compare
 * captions and states. Building a GuideWindow, SimpleWindow or BackupWindow also creates the
 * shared objects, which tests reach through shared(). A window releases them by the time it is
 * destroyed, so the next window can create them again. The web engine is prepared in initMain,
 * before the application object exists.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

#include "app/about_dialog.h"
#include "app/browser_pane.h"
#include "app/guide_window.h"
#include "app/simple_window.h"
#include "app_fixture.h"
#include "guide/guide_cache.h"
#include "records/configuration.h"
#include "records/recorder_models.h"
#include "runtime/shared_objects.h"
#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "views/backup_window.h"
#include "views/programme_list.h"
#include "views/virtual_list_view.h"
#include "widget_support.h"

namespace {

// Collects the captions in tab order so a whole tab bar can be compared in one QCOMPARE.
QStringList tabCaptions(const QTabWidget& tabs) {
    QStringList captions;
    for (int i = 0; i < tabs.count(); ++i) captions << tabs.tabText(i);
    return captions;
}

// Collects the item texts in order so a whole combo box can be compared at once.
QStringList items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    return items;
}

}  // namespace

class WindowsTest : public QObject {
    Q_OBJECT
public:
    // Before the application object, as the program's entry does: the browser tab's
    // engine is loaded later and needs it.
    static void initMain() { prepareWebEngine(); }

private slots:
    void defaultWindow() {
        AppFixture data;
        data.copyShippedData();
        GuideWindow form(data.make(), {});
        QCOMPARE(form.windowTitle(), QStringLiteral("Tavimora"));
        QTabWidget& tabs = child<QTabWidget>(form, "PCtrl");
        QCOMPARE(tabCaptions(tabs), (QStringList{u("番組表"), u("ＲＤ本体"), u("ブラウザ")}));
        QCOMPARE(tabs.widget(0)->objectName(), QStringLiteral("TabSheetTv"));
        QCOMPARE(tabs.widget(1)->objectName(), QStringLiteral("TabSheetRd"));
        QCOMPARE(tabs.widget(2)->objectName(), QStringLiteral("TabSheetWeb"));
        // Chromium starts only when the browser tab is first shown or a search opens.
        QVERIFY(!child<BrowserPane>(*tabs.widget(2), "FrameWeb").hasWebBrowser());

        QMenuBar* menu = form.menuBar();
        QCOMPARE(menu->objectName(), QStringLiteral("MMenu"));
        QStringList menus;
        for (QAction* a : menu->actions()) menus << a->text();
        QCOMPARE(menus, (QStringList{u("ファイル(&F)"), u("ツール(&T)"), u("ヘルプ(&H)")}));
        const std::pair<const char*, const char*> items[] = {
            {"ItemExit", "終了(&X)"},
            {"ItemSetting", "環境オプション"},
            {"ItemTvListCfg", "ＴＶ番組表示項目設定"},
            {"ItemTvSchConfig", "新聞形式項目設定"},
            {"ItemVersion", "バージョン情報(&V)"},
        };
        for (const auto& [name, caption] : items)
            QCOMPARE(child<QAction>(form, name).text(), u(caption));
        // The File menu holds only the exit item.
        QCOMPARE(child<QMenu>(form, "MenuFile").actions(),
                 QList<QAction*>{&child<QAction>(form, "ItemExit")});

        QWidget& panelWeb = child<QWidget>(form, "PanelWeb");
        // Here the start-page strip is 81 pixels high, against 105 in the simple window.
        QCOMPARE(panelWeb.height(), 81);
        QVERIFY(panelWeb.findChild<QTextBrowser*>("WebBrowser1"));
        QVERIFY(form.findChild<QWidget*>("PanelRecSchedule"));
        // The maximized state is set before the window is ever shown.
        QVERIFY(form.windowState() & Qt::WindowMaximized);

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(tabs.currentIndex(), 0);
        QVERIFY(panelWeb.isVisible());  // visibleCm defaults to 1
        // The strip shows the start page from the data folder, which here is the shipped
        // default.htm.
        QVERIFY(form.startPageBrowser().toPlainText().contains(u("録画予約")));
    }

    void exitItemClosesTheWindow() {
        AppFixture data;
        data.copyShippedData();
        GuideWindow form(data.make(), {});
        // closed is declared on MainWindowBase; triggering ItemExit must emit it exactly once and
        // hide the window.
        QSignalSpy closed(&form, &MainWindowBase::closed);
        form.show();
        child<QAction>(form, "ItemExit").trigger();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!form.isVisible());
    }

    void simpleWindow() {
        AppFixture data;
        data.copyShippedData();
        SimpleWindow form(data.make(), {});
        QCOMPARE(form.windowTitle(), QStringLiteral("Tavimora"));
        QTabWidget& tabs = child<QTabWidget>(form, "PCtrl");
        QCOMPARE(tabCaptions(tabs), (QStringList{u("番組一覧"), u("予約一覧"), u("動作ログ")}));
        QVERIFY(tabs.isTabVisible(0));
        QVERIFY(tabs.isTabVisible(1));
        QVERIFY(!tabs.isTabVisible(2));  // the operation log is hidden
        QCOMPARE(tabs.widget(2)->objectName(), QStringLiteral("TabSheetLog"));
        QVERIFY(child<QPlainTextEdit>(form, "MemoDebugLog").isReadOnly());
        QVERIFY(child<QPlainTextEdit>(form, "MemoComment").isReadOnly());
        QVERIFY(form.findChild<QWidget*>("PanelTvList"));
        QCOMPARE(child<QWidget>(form, "PanelWeb").height(), 105);
        // Either there is no menu widget or its bar is empty: the simple window shows no menus.
        QVERIFY(form.menuWidget() == nullptr || form.menuBar()->actions().isEmpty());

        QPushButton& enter = child<QPushButton>(form, "BtnEnter");
        QCOMPARE(enter.text(), u("予約する"));
        QVERIFY(!enter.isEnabled());
        QCOMPARE(child<QPushButton>(form, "BtnSetting").text(), u("設定"));
        QCOMPARE(child<QPushButton>(form, "BBtnClose").text(), u("終了"));
        QCOMPARE(child<QPushButton>(form, "BBtnRecDel").text(), u("予約解除"));
        QCOMPARE(child<QPushButton>(form, "BBtnRecChange").text(), u("予約変更"));
        QCOMPARE(child<QLabel>(form, "LabelTimeRect").text(), u("時間帯"));
        QCOMPARE(child<QLabel>(form, "LabelSearch").text(), u("検索文"));
        QCOMPARE(child<QLabel>(form, "LabelNewEnd").text(), u("新番組"));
        QVERIFY(form.findChild<QLineEdit*>("EditSearch"));

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The combos are checked after show; the channel test below relies on the channel list
        // being built from the table as it stands at that point.
        QComboBox& genre = child<QComboBox>(form, "CBoxJanru");
        // There are 12 entries: the all-genres entry at index 0, then the 11 recorder genre names
        // in order, so index i holds genre name i - 1.
        QCOMPARE(genre.count(), 12);
        QCOMPARE(genre.itemText(0), u("全てのジャンル"));
        QCOMPARE(genre.itemText(1), fromSjis(recorderGenreNames()[0]));
        QCOMPARE(genre.itemText(11), fromSjis(recorderGenreNames()[10]));
        QCOMPARE(items(child<QComboBox>(form, "CBoxChannel")), QStringList{u("全てのチャンネル")});
        QComboBox& timeRect = child<QComboBox>(form, "CBoxTimeRect");
        QCOMPARE(timeRect.itemText(0), u("全て"));
        // One all entry followed by one entry for each time band in the shared table.
        QCOMPARE(timeRect.count(), 1 + shared().timeBands->count());
        QCOMPARE(items(child<QComboBox>(form, "CBoxNewEnd")),
                 (QStringList{u("全て"), u("新番組"), u("最終回")}));
        for (const char* name : {"CBoxJanru", "CBoxChannel", "CBoxTimeRect", "CBoxNewEnd"})
            QCOMPARE(child<QComboBox>(form, name).currentIndex(), 0);
        QCOMPARE(tabs.currentIndex(), 0);
    }

    void channelComboListsVisibleChannels() {
        AppFixture data;
        data.copyShippedData();
        SimpleWindow form(data.make(), {});
        // The channel table is edited after construction but before show, and the combo must
        // reflect these edits.
        ChannelTable& channels = shared().config->channels;
        channels.add().name = J("ＮＨＫ総合");
        channels.item(0).visible = 1;
        // This channel's visible field is never set to 1, so it must not be listed.
        channels.add().name = J("隠れ局");
        channels.add().name = J("テレビ東京");
        channels.item(2).visible = 1;
        form.show();
        QComboBox& combo = child<QComboBox>(form, "CBoxChannel");
        QCOMPARE(items(combo),
                 (QStringList{u("全てのチャンネル"), u("ＮＨＫ総合"), u("テレビ東京")}));
        // Item data is -1 for the all entry and the channel's table index otherwise. The second
        // listed channel carries 2 because the hidden table index 1 was skipped.
        QCOMPARE(combo.itemData(0).toInt(), -1);
        QCOMPARE(combo.itemData(2).toInt(), 2);  // its index in the channel table
    }

    void simpleWindowFilterBarDrivesTheProgrammeList() {
        AppFixture data;
        data.copyShippedData();
        SimpleWindow form(data.make(), {});
        ChannelTable& channels = shared().config->channels;
        for (const char* name : {"ＮＨＫ総合", "テレビ東京"}) {
            Channel& c = channels.add();
            c.name = J(name);
            c.visible = 1;
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        struct Seed {
            const char* title;
            int channel;
            int hour;
            int mark;
            const char* comment;
        };
        // Three programmes: a new series on channel 0 at hour 7, a final episode on channel 1 at
        // hour 21, and an unmarked one on channel 0 at hour 22. A mark of -1 sets no status flag.
        for (const Seed& s : {Seed{"朝の番組", 0, 7, MarkNewSeries, "朝の説明"},
                              Seed{"夜の番組", 1, 21, MarkFinal, "夜の説明"},
                              Seed{"夜のニュース", 0, 22, -1, ""}}) {
            auto p = std::make_unique<Programme>();
            p->title = J(s.title);
            p->channel = s.channel;
            p->dateTimeStart.setFields(2026, 12, 13, s.hour, 0);
            p->dateTimeStop.setFields(2026, 12, 13, s.hour, 30);
            p->comment = J(s.comment);
            if (s.mark >= 0) p->status.setValue(s.mark, true);
            shared().guide->addItem(std::move(p));
        }
        ProgrammeListPanel& list = form.programmeList();
        // The list fills asynchronously, so every check on its rows uses a QTRY_ macro that polls
        // until the rows match.
        list.setFillInterval(1);
        auto titles = [&list] {
            QStringList out;
            for (int i = 0; i < list.rowCount(); ++i) out << fromSjis(list.programmeAt(i)->title);
            return out;
        };
        QTRY_COMPARE(titles(), (QStringList{u("朝の番組"), u("夜の番組"), u("夜のニュース")}));

        struct Case {
            const char* box;
            int index;
            QStringList titles;
        };
        // Each box on its own, back to "all" after it.
        for (const Case& c :
             {Case{"CBoxChannel", 2, {u("夜の番組")}}, Case{"CBoxNewEnd", 1, {u("朝の番組")}},
              Case{"CBoxNewEnd", 2, {u("夜の番組")}}, Case{"CBoxTimeRect", 1, {u("朝の番組")}}}) {
            // Channel item 2 is table index 1, which only the evening programme uses. NewEnd items
            // 1 and 2 select the new-series and final marks. Time-band item 1 keeps only the
            // hour-7 programme.
            QComboBox& combo = child<QComboBox>(form, c.box);
            combo.setCurrentIndex(c.index);
            QTRY_COMPARE(titles(), c.titles);
            combo.setCurrentIndex(0);
            // Back at index 0, all three programmes show again, so each case starts from the full
            // list.
            QTRY_COMPARE(list.rowCount(), 3);
        }
        QLineEdit& search = child<QLineEdit>(form, "EditSearch");
        search.insert(u("ニュース"));  // as typed: every edit filters
        QTRY_COMPARE(titles(), QStringList{u("夜のニュース")});
        search.clear();
        QTRY_COMPARE(list.rowCount(), 3);

        // The selected programme's description goes to the memo.
        list.listView().setItemIndex(1);
        // Row 1 of the unfiltered list is the evening programme, so its comment must appear.
        QCOMPARE(child<QPlainTextEdit>(form, "MemoComment").toPlainText(), u("夜の説明"));

        // A new channel table resets the list's search: the bar shows "all" again, so that
        // what it shows is what the list holds.
        child<QComboBox>(form, "CBoxJanru").setCurrentIndex(3);
        child<QComboBox>(form, "CBoxTimeRect").setCurrentIndex(1);
        child<QComboBox>(form, "CBoxNewEnd").setCurrentIndex(2);
        search.insert(u("夜"));
        // NewEnd index 2 gives a filter value of 1: the filter holds the combo index minus one,
        // and -1 means all.
        QCOMPARE(list.filter().newOrFinal(), 1);
        // Accepting settings with kConfigChannels stands for a new channel table. Every combo, the
        // search text and each filter field must return to its all value.
        form.settingsAccepted(kConfigChannels);
        for (const char* name : {"CBoxJanru", "CBoxChannel", "CBoxTimeRect", "CBoxNewEnd"}) {
            const QComboBox& combo = child<QComboBox>(form, name);
            QVERIFY2(combo.currentIndex() == 0, name);
        }
        QCOMPARE(search.text(), QString());
        QCOMPARE(list.filter().genreNo(), -1);
        QCOMPARE(list.filter().timeBandIndex(), -1);
        QCOMPARE(list.filter().newOrFinal(), -1);
        QCOMPARE(list.filter().keyword(), SjisString());
    }

    void startPageHiddenWithoutVisibleCm() {
        AppFixture data;
        data.copyShippedData();
        data.writeSjis("config.ini", {"[Root]", "VisibleCM=0"});
        // Mode 0 builds the guide window and mode 1 the simple window. Each reads VisibleCM=0 from
        // config.ini and must keep the strip hidden after show. Each window is destroyed at the
        // end of its iteration, before the next one is built.
        for (int mode = 0; mode < 2; ++mode) {
            std::unique_ptr<MainWindowBase> form;
            if (mode == 0)
                form = std::make_unique<GuideWindow>(data.make(), std::filesystem::path());
            else
                form = std::make_unique<SimpleWindow>(data.make(), std::filesystem::path());
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QVERIFY(!form->panelWeb().isVisible());
        }
    }

    void debugLogLinesCarryTheTime() {
        AppFixture data;
        data.copyShippedData();
        SimpleWindow form(data.make(), {});
        form.appendDebugLog(J("読み込み開始"));
        QString line = child<QPlainTextEdit>(form, "MemoDebugLog").toPlainText();
        // A log line is the time as two-digit hours, minutes and seconds, a bar, then the text,
        // with nothing else on the line.
        QVERIFY2(
            QRegularExpression(u("^\\d\\d:\\d\\d:\\d\\d\\|読み込み開始$")).match(line).hasMatch(),
            qPrintable(line));
    }

    void webSearchOpensTheBrowserTab() {
        AppFixture data;
        data.copyShippedData();
        GuideWindow form(data.make(), {});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.browserPane().hasWebBrowser());
        // A closed local port: the address is what counts, not the page.
        form.showWebSearch("http://127.0.0.1:9/search?q=%94%D4&x=1", "search_google.gif");
        // The search switches to the browser tab and starts the browser at once, without waiting
        // for the tab to be shown.
        QCOMPARE(form.pCtrl().currentWidget()->objectName(), QStringLiteral("TabSheetWeb"));
        QVERIFY(form.browserPane().hasWebBrowser());
        QVERIFY(form.browserPane().hasWebEngine());
        QWidget& browser = form.browserPane().webBrowser();
        QCOMPARE(browser.objectName(), QStringLiteral("WebBrowser1"));
        QVERIFY(browser.inherits("QWebEngineView"));
        QWidget* focus = form.focusWidget();
        // Focus may sit on the browser view itself or on a widget inside it.
        QVERIFY(focus && (focus == &browser || browser.isAncestorOf(focus)));
        // The CP932 bytes of the title go out percent-encoded as the engine built them.
        QCOMPARE(form.browserPane().address().toString(QUrl::FullyEncoded),
                 QStringLiteral("http://127.0.0.1:9/search?q=%94%D4&x=1"));
        QCOMPARE(browser.property("url").toUrl().toString(QUrl::FullyEncoded),
                 QStringLiteral("http://127.0.0.1:9/search?q=%94%D4&x=1"));
        // The second argument names the engine's image, which the start page on disk now carries
        // in its SearchEngine tag.
        std::string page = readFileBytes(data.folder() / "default.htm");
        QVERIFY(page.find("<IMG name=\"SearchEngine\" src=\"search_google.gif\" border=\"0\"") !=
                std::string::npos);
    }

    void showingTheBrowserTabStartsTheBrowser() {
        AppFixture data;
        data.copyShippedData();
        GuideWindow form(data.make(), {});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Selecting the browser tab alone starts the browser, and no address is loaded in that
        // case.
        form.pCtrl().setCurrentIndex(2);
        QTRY_VERIFY(form.browserPane().hasWebBrowser());
        QVERIFY(form.browserPane().address().isEmpty());
    }

    void versionDialog() {
        AboutDialog form;
        QCOMPARE(form.windowTitle(), u("バージョン情報"));
        QCOMPARE(child<QLabel>(form, "LabelName").text(), QStringLiteral("Tavimora"));
        QCOMPARE(child<QLabel>(form, "LabelVersionCaption").text(), u("バージョン"));
        QCOMPARE(child<QLabel>(form, "LabelVersion").text(), QStringLiteral("0.27"));
        // The address label opens links externally, and its text contains kWebAddress.
        QVERIFY(child<QLabel>(form, "LabelAddress").openExternalLinks());
        QVERIFY(child<QLabel>(form, "LabelAddress")
                    .text()
                    .contains(QLatin1String(AboutDialog::kWebAddress)));
        QPushButton& ok = child<QPushButton>(form, "BtnOk");
        QCOMPARE(ok.text(), QStringLiteral("OK"));
        form.show();
        ok.click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    void progressWindowShowsEveryOwnersMessage() {
        QWidget main;
        main.show();
        ProgressWindow proc;
        proc.setMainWindow(&main);
        QCOMPARE(proc.size(), QSize(414, 84));
        QVERIFY(proc.windowFlags() & Qt::FramelessWindowHint);
        // Each owner id shown adds a line to the message. The window stays up, with the main
        // window disabled, until every owner has called hideFor; after the first owner hides, only
        // the second owner's line remains.
        proc.showFor(0, J("予約一覧を読み込んでいます"));
        proc.showFor(1, J("予約を登録しています"));
        QVERIFY(proc.isVisible());
        QVERIFY(!main.isEnabled());
        QCOMPARE(child<QLabel>(proc, "PanelMessage").text(),
                 u("予約一覧を読み込んでいます\n予約を登録しています"));
        proc.hideFor(0);
        QVERIFY(proc.isVisible());
        QCOMPARE(proc.text(), u("予約を登録しています"));
        proc.hideFor(1);
        QVERIFY(!proc.isVisible());
        QVERIFY(main.isEnabled());

        // The free functions show a single message on the same window and hide it again.
        showProgress(proc, J("処理中"));
        QVERIFY(proc.isVisible());
        QCOMPARE(proc.text(), u("処理中"));
        hideProgress(proc);
        QVERIFY(!proc.isVisible());
    }

    void backupWindow() {
        AppFixture data;
        data.copyShippedData();
        BackupWindow form(data.make(), {});
        QCOMPARE(form.windowTitle(), u("予約情報の保存／復元"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(child<QLabel>(form, "LabelAction").text(), u("動作を選択"));
        QComboBox& action = child<QComboBox>(form, "CBoxAction");
        // Index 0 saves from the recorder to a file. The later indexes load a file into the
        // recorder, so the source and target pages swap, as index 2 shows.
        QCOMPARE(items(action), (QStringList{u("ＲＤの予約情報をファイルに保存"),
                                             u("予約情報ファイルをＲＤに新規読み込み"),
                                             u("予約情報ファイルをＲＤに追加読み込み")}));
        QCOMPARE(action.currentIndex(), 0);
        const auto& source = form.source();
        const auto& target = form.target();
        QCOMPARE(source.pages->currentWidget(), source.recorderPage);
        QCOMPARE(target.pages->currentWidget(), target.filePage);
        action.setCurrentIndex(2);
        QCOMPARE(source.pages->currentWidget(), source.filePage);
        QCOMPARE(target.pages->currentWidget(), target.recorderPage);

        // The model combo lists every model read from define.ini and starts at the first.
        QCOMPARE(source.cBoxModel->count(), shared().models->count());
        QVERIFY(source.cBoxModel->count() > 0);
        QCOMPARE(source.cBoxModel->currentIndex(), 0);
        QCOMPARE(source.editUser->text(), QStringLiteral("TOSHIBA"));
        QVERIFY(source.editAddress->text().startsWith(QStringLiteral("http://")));
        QCOMPARE(source.editPassword->echoMode(), QLineEdit::Password);
        for (const BackupWindow::Side* side : {&source, &target}) {
            side->editPassword->setText(QStringLiteral("pw1"));
            // Each side's password box masks its text, one asterisk per character.
            QCOMPARE(side->editPassword->displayText(), QStringLiteral("***"));
        }
        QCOMPARE(source.checkSecurity->text(), u("セキュリティあり"));
        // User and password stay disabled until the security box is checked. Each side's box acts
        // only on its own side, so checking the source leaves the target's user field disabled.
        QVERIFY(!source.editUser->isEnabled());
        source.checkSecurity->setChecked(true);
        QVERIFY(source.editUser->isEnabled());
        QVERIFY(source.editPassword->isEnabled());
        QVERIFY(!target.editUser->isEnabled());
        QCOMPARE(source.btnBrowse->text(), u("参照"));

        QProgressBar& bar = child<QProgressBar>(form, "ProgressBar");
        // The bar runs to 32 and starts hidden.
        QCOMPARE(bar.maximum(), 32);
        QVERIFY(!bar.isVisible());
        QCOMPARE(child<QPushButton>(form, "BtnExecute").text(), u("実行"));
        QStringList groups;
        for (QGroupBox* g : form.findChildren<QGroupBox*>()) groups << g->title();
        for (const char* title : {"コピー元", "コピー先", "ＲＤの選択", "予約内容", "実行状況"})
            QVERIFY2(groups.contains(u(title)), title);
    }

    void startUpWithoutDefineIniFailsCleanly() {
        AppFixture data;
        data.copyShipped("default.htm");
        // The data folder has the start page but no define.ini, and the second folder is empty.
        // Construction throws FileError and the shared objects made so far are freed, so the
        // backup window then fails the same way and no config.ini is written.
        QVERIFY_THROWS_EXCEPTION(FileError, GuideWindow(data.make(), {}));
        QVERIFY(!shared().clock);
        QVERIFY(!shared().definitions);
        QVERIFY_THROWS_EXCEPTION(FileError, BackupWindow(data.make(), {}));
        QVERIFY(!data.exists("config.ini"));
        // The folder next to the executable is the second place looked in.
        AppFixture shipped;
        shipped.copyShipped("define.ini");
        SimpleWindow form(data.make(), shipped.folder());
        // The models came from the define.ini found in the second folder.
        QVERIFY(shared().models->count() > 0);
    }

    void missingStartPageLeavesTheStripEmpty() {
        AppFixture data;
        data.copyShipped("define.ini");
        GuideWindow form(data.make(), {});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Without default.htm in either folder the strip stays empty, and start-up still succeeds.
        QVERIFY(form.startPageBrowser().toPlainText().isEmpty());
    }

    void firstRunWritesConfigAtShutDown() {
        AppFixture data;
        data.copyShippedData();
        {
            // No config.ini exists yet, so the window counts as a first run and writes nothing
            // until it is closed and destroyed.
            GuideWindow form(data.make(), {});
            QVERIFY(form.firstRun());
            QVERIFY(!data.exists("config.ini"));
            form.close();
        }
        SectionedText store;
        data.loadConfig(store);
        for (const char* section : {"Root", "RDRate", "Channel", "RDConfig", "Genru", "Desktop"})
            QVERIFY2(store.section(section), section);
        // Root must be the first section in the written file.
        QCOMPARE(store.name(0), SjisString("Root"));
        GuideWindow again(data.make(), {});
        // Now that config.ini exists, the next start is not a first run.
        QVERIFY(!again.firstRun());
    }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
