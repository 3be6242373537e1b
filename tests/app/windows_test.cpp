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

#include "app/browser_pane.h"
#include "app/simple_window.h"
#include "app/guide_window.h"
#include "ui/progress_window.h"
#include "ui/qt_text.h"
#include "app/about_dialog.h"
#include "app_fixture.h"
#include "views/backup_window.h"
#include "records/configuration.h"
#include "records/recorder_models.h"
#include "runtime/shared_objects.h"
#include "widget_support.h"

namespace {

QStringList TabCaptions(const QTabWidget& tabs) {
    QStringList captions;
    for (int i = 0; i < tabs.count(); ++i) captions << tabs.tabText(i);
    return captions;
}

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    return items;
}

}  // namespace

class WindowsTest : public QObject {
    Q_OBJECT
private slots:
    void DefaultWindow() {
        TAppFixture data;
        data.CopyShippedData();
        TMainProForm form(data.Make(), {});
        QCOMPARE(form.windowTitle(), QStringLiteral("Tavimora"));
        QTabWidget& tabs = Child<QTabWidget>(form, "PCtrl");
        QCOMPARE(TabCaptions(tabs), (QStringList{U("番組表"), U("ＲＤ本体"), U("ブラウザ")}));
        QCOMPARE(tabs.widget(0)->objectName(), QStringLiteral("TabSheetTv"));
        QCOMPARE(tabs.widget(1)->objectName(), QStringLiteral("TabSheetRd"));
        QCOMPARE(tabs.widget(2)->objectName(), QStringLiteral("TabSheetWeb"));
        QVERIFY(
            Child<TFrameWeb>(*tabs.widget(2), "FrameWeb").findChild<QTextBrowser*>("WebBrowser1"));

        QMenuBar* menu = form.menuBar();
        QCOMPARE(menu->objectName(), QStringLiteral("MMenu"));
        QStringList menus;
        for (QAction* a : menu->actions()) menus << a->text();
        QCOMPARE(menus, (QStringList{U("ファイル(&F)"), U("ツール(&T)"), U("ヘルプ(&H)")}));
        const std::pair<const char*, const char*> items[] = {
            {"ItemExit", "終了(&X)"},
            {"ItemSetting", "環境オプション"},
            {"ItemTvListCfg", "ＴＶ番組表示項目設定"},
            {"ItemTvSchConfig", "新聞形式項目設定"},
            {"ItemVersion", "バージョン情報(&V)"},
        };
        for (const auto& [name, caption] : items)
            QCOMPARE(Child<QAction>(form, name).text(), U(caption));
        QCOMPARE(Child<QMenu>(form, "MenuFile").actions(),
                 QList<QAction*>{&Child<QAction>(form, "ItemExit")});

        QWidget& panelWeb = Child<QWidget>(form, "PanelWeb");
        QCOMPARE(panelWeb.height(), 81);
        QVERIFY(panelWeb.findChild<QTextBrowser*>("WebBrowser1"));
        QVERIFY(form.findChild<QWidget*>("PanelRecSchedule"));
        QVERIFY(form.windowState() & Qt::WindowMaximized);

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(tabs.currentIndex(), 0);
        QVERIFY(panelWeb.isVisible());  // VisibleCM defaults to 1
        QVERIFY(form.StartPageBrowser().toPlainText().contains(U("録画予約")));
    }

    void ExitItemClosesTheWindow() {
        TAppFixture data;
        data.CopyShippedData();
        TMainProForm form(data.Make(), {});
        QSignalSpy closed(&form, &TShellForm::Closed);
        form.show();
        Child<QAction>(form, "ItemExit").trigger();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!form.isVisible());
    }

    void SimpleWindow() {
        TAppFixture data;
        data.CopyShippedData();
        TMainForm form(data.Make(), {});
        QCOMPARE(form.windowTitle(), QStringLiteral("Tavimora"));
        QTabWidget& tabs = Child<QTabWidget>(form, "PCtrl");
        QCOMPARE(TabCaptions(tabs), (QStringList{U("番組一覧"), U("予約一覧"), U("動作ログ")}));
        QVERIFY(tabs.isTabVisible(0));
        QVERIFY(tabs.isTabVisible(1));
        QVERIFY(!tabs.isTabVisible(2));  // the operation log is hidden
        QCOMPARE(tabs.widget(2)->objectName(), QStringLiteral("TabSheetLog"));
        QVERIFY(Child<QPlainTextEdit>(form, "MemoDebugLog").isReadOnly());
        QVERIFY(Child<QPlainTextEdit>(form, "MemoComment").isReadOnly());
        QVERIFY(form.findChild<QWidget*>("PanelTvList"));
        QCOMPARE(Child<QWidget>(form, "PanelWeb").height(), 105);
        QVERIFY(form.menuWidget() == nullptr || form.menuBar()->actions().isEmpty());

        QPushButton& enter = Child<QPushButton>(form, "BtnEnter");
        QCOMPARE(enter.text(), U("予約する"));
        QVERIFY(!enter.isEnabled());
        QCOMPARE(Child<QPushButton>(form, "BtnSetting").text(), U("設定"));
        QCOMPARE(Child<QPushButton>(form, "BBtnClose").text(), U("終了"));
        QCOMPARE(Child<QPushButton>(form, "BBtnRecDel").text(), U("予約解除"));
        QCOMPARE(Child<QPushButton>(form, "BBtnRecChange").text(), U("予約変更"));
        QCOMPARE(Child<QLabel>(form, "LabelTimeRect").text(), U("時間帯"));
        QCOMPARE(Child<QLabel>(form, "LabelSearch").text(), U("検索文"));
        QCOMPARE(Child<QLabel>(form, "LabelNewEnd").text(), U("新番組"));
        QVERIFY(form.findChild<QLineEdit*>("EditSearch"));

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QComboBox& janru = Child<QComboBox>(form, "CBoxJanru");
        QCOMPARE(janru.count(), 12);
        QCOMPARE(janru.itemText(0), U("全てのジャンル"));
        QCOMPARE(janru.itemText(1), FromSjis(RdGenruNames()[0]));
        QCOMPARE(janru.itemText(11), FromSjis(RdGenruNames()[10]));
        QCOMPARE(Items(Child<QComboBox>(form, "CBoxChannel")), QStringList{U("全てのチャンネル")});
        QComboBox& timeRect = Child<QComboBox>(form, "CBoxTimeRect");
        QCOMPARE(timeRect.itemText(0), U("全て"));
        QCOMPARE(timeRect.count(), 1 + Shared().DataTimeRectItems->Count());
        QCOMPARE(Items(Child<QComboBox>(form, "CBoxNewEnd")),
                 (QStringList{U("全て"), U("新番組"), U("最終回")}));
        for (const char* name : {"CBoxJanru", "CBoxChannel", "CBoxTimeRect", "CBoxNewEnd"})
            QCOMPARE(Child<QComboBox>(form, name).currentIndex(), 0);
        QCOMPARE(tabs.currentIndex(), 0);
    }

    void ChannelComboListsVisibleChannels() {
        TAppFixture data;
        data.CopyShippedData();
        TMainForm form(data.Make(), {});
        TConfigChannelItems& channels = Shared().ConfigData->ChannelItems;
        channels.Add().Name = J("ＮＨＫ総合");
        channels.Item(0).Visible = 1;
        channels.Add().Name = J("隠れ局");
        channels.Add().Name = J("テレビ東京");
        channels.Item(2).Visible = 1;
        form.show();
        QComboBox& combo = Child<QComboBox>(form, "CBoxChannel");
        QCOMPARE(Items(combo),
                 (QStringList{U("全てのチャンネル"), U("ＮＨＫ総合"), U("テレビ東京")}));
        QCOMPARE(combo.itemData(0).toInt(), -1);
        QCOMPARE(combo.itemData(2).toInt(), 2);  // its index in the channel table
    }

    void StartPageHiddenWithoutVisibleCM() {
        TAppFixture data;
        data.CopyShippedData();
        data.WriteSjis("config.ini", {"[Root]", "VisibleCM=0"});
        for (int mode = 0; mode < 2; ++mode) {
            std::unique_ptr<TShellForm> form;
            if (mode == 0)
                form = std::make_unique<TMainProForm>(data.Make(), std::filesystem::path());
            else
                form = std::make_unique<TMainForm>(data.Make(), std::filesystem::path());
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            QVERIFY(!form->PanelWeb().isVisible());
        }
    }

    void DebugLogLinesCarryTheTime() {
        TAppFixture data;
        data.CopyShippedData();
        TMainForm form(data.Make(), {});
        form.AppendDebugLog(J("読み込み開始"));
        QString line = Child<QPlainTextEdit>(form, "MemoDebugLog").toPlainText();
        QVERIFY2(
            QRegularExpression(U("^\\d\\d:\\d\\d:\\d\\d\\|読み込み開始$")).match(line).hasMatch(),
            qPrintable(line));
    }

    void WebSearchOpensTheBrowserTab() {
        TAppFixture data;
        data.CopyShippedData();
        TMainProForm form(data.Make(), {});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ShowWebSearch("https://www.example.com/search?q=%94%D4", "search_google.gif");
        QCOMPARE(form.PCtrl().currentWidget()->objectName(), QStringLiteral("TabSheetWeb"));
        QVERIFY(
            form.FrameWeb().WebBrowser().toHtml().contains(U("https://www.example.com/search")));
        std::string page = ReadFileBytes(data.Folder() / "default.htm");
        QVERIFY(page.find("<IMG name=\"SearchEngine\" src=\"search_google.gif\" border=\"0\"") !=
                std::string::npos);
    }

    void VersionDialog() {
        TVersionForm form;
        QCOMPARE(form.windowTitle(), U("バージョン情報"));
        QCOMPARE(Child<QLabel>(form, "LabelName").text(), QStringLiteral("Tavimora"));
        QCOMPARE(Child<QLabel>(form, "LabelVersionCaption").text(), U("バージョン"));
        QCOMPARE(Child<QLabel>(form, "LabelVersion").text(), QStringLiteral("0.27"));
        QVERIFY(Child<QLabel>(form, "LabelAddress").openExternalLinks());
        QVERIFY(Child<QLabel>(form, "LabelAddress")
                    .text()
                    .contains(QLatin1String(TVersionForm::kWebAddress)));
        QPushButton& ok = Child<QPushButton>(form, "BtnOk");
        QCOMPARE(ok.text(), QStringLiteral("OK"));
        form.show();
        ok.click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    void ProgressWindowShowsEveryOwnersMessage() {
        QWidget main;
        main.show();
        TProcForm proc;
        proc.SetMainWindow(&main);
        QCOMPARE(proc.size(), QSize(414, 84));
        QVERIFY(proc.windowFlags() & Qt::FramelessWindowHint);
        proc.ShowFor(0, J("予約一覧を読み込んでいます"));
        proc.ShowFor(1, J("予約を登録しています"));
        QVERIFY(proc.isVisible());
        QVERIFY(!main.isEnabled());
        QCOMPARE(Child<QLabel>(proc, "PanelMessage").text(),
                 U("予約一覧を読み込んでいます\n予約を登録しています"));
        proc.HideFor(0);
        QVERIFY(proc.isVisible());
        QCOMPARE(proc.Text(), U("予約を登録しています"));
        proc.HideFor(1);
        QVERIFY(!proc.isVisible());
        QVERIFY(main.isEnabled());

        ShowProgress(proc, J("処理中"));
        QVERIFY(proc.isVisible());
        QCOMPARE(proc.Text(), U("処理中"));
        HideProgress(proc);
        QVERIFY(!proc.isVisible());
    }

    void BackupWindow() {
        TAppFixture data;
        data.CopyShippedData();
        TFormRdRecBackup form(data.Make(), {});
        QCOMPARE(form.windowTitle(), U("予約情報の保存／復元"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(Child<QLabel>(form, "LabelAction").text(), U("動作を選択"));
        QComboBox& action = Child<QComboBox>(form, "CBoxAction");
        QCOMPARE(Items(action), (QStringList{U("ＲＤの予約情報をファイルに保存"),
                                             U("予約情報ファイルをＲＤに新規読み込み"),
                                             U("予約情報ファイルをＲＤに追加読み込み")}));
        QCOMPARE(action.currentIndex(), 0);
        const auto& source = form.Source();
        const auto& target = form.Target();
        QCOMPARE(source.Pages->currentWidget(), source.RdPage);
        QCOMPARE(target.Pages->currentWidget(), target.FilePage);
        action.setCurrentIndex(2);
        QCOMPARE(source.Pages->currentWidget(), source.FilePage);
        QCOMPARE(target.Pages->currentWidget(), target.RdPage);

        QCOMPARE(source.CBoxModel->count(), Shared().RdDefineItems->Count());
        QVERIFY(source.CBoxModel->count() > 0);
        QCOMPARE(source.CBoxModel->currentIndex(), 0);
        QCOMPARE(source.EditUser->text(), QStringLiteral("TOSHIBA"));
        QVERIFY(source.EditAddress->text().startsWith(QStringLiteral("http://")));
        QCOMPARE(source.EditPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(source.CheckSecurity->text(), U("セキュリティあり"));
        QVERIFY(!source.EditUser->isEnabled());
        source.CheckSecurity->setChecked(true);
        QVERIFY(source.EditUser->isEnabled());
        QVERIFY(source.EditPassword->isEnabled());
        QVERIFY(!target.EditUser->isEnabled());
        QCOMPARE(source.BtnBrowse->text(), U("参照"));

        QProgressBar& bar = Child<QProgressBar>(form, "ProgressBar");
        QCOMPARE(bar.maximum(), 32);
        QVERIFY(!bar.isVisible());
        QCOMPARE(Child<QPushButton>(form, "BtnExecute").text(), U("実行"));
        QStringList groups;
        for (QGroupBox* g : form.findChildren<QGroupBox*>()) groups << g->title();
        for (const char* title : {"コピー元", "コピー先", "ＲＤの選択", "予約内容", "実行状況"})
            QVERIFY2(groups.contains(U(title)), title);
    }

    void StartUpWithoutDefineIniFailsCleanly() {
        TAppFixture data;
        data.CopyShipped("default.htm");
        QVERIFY_THROWS_EXCEPTION(FileError, TMainProForm(data.Make(), {}));
        QVERIFY(!Shared().DataDateTime);
        QVERIFY(!Shared().DataDef);
        QVERIFY_THROWS_EXCEPTION(FileError, TFormRdRecBackup(data.Make(), {}));
        QVERIFY(!data.Exists("config.ini"));
        // The folder next to the executable is the second place looked in.
        TAppFixture shipped;
        shipped.CopyShipped("define.ini");
        TMainForm form(data.Make(), shipped.Folder());
        QVERIFY(Shared().RdDefineItems->Count() > 0);
    }

    void MissingStartPageLeavesTheStripEmpty() {
        TAppFixture data;
        data.CopyShipped("define.ini");
        TMainProForm form(data.Make(), {});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.StartPageBrowser().toPlainText().isEmpty());
    }

    void FirstRunWritesConfigAtShutDown() {
        TAppFixture data;
        data.CopyShippedData();
        {
            TMainProForm form(data.Make(), {});
            QVERIFY(form.FirstRun());
            QVERIFY(!data.Exists("config.ini"));
            form.close();
        }
        TStringListKey store;
        data.LoadConfig(store);
        for (const char* section : {"Root", "RDRate", "Channel", "RDConfig", "Genru", "Desktop"})
            QVERIFY2(store.Section(section), section);
        QCOMPARE(store.Name(0), SjisString("Root"));
        TMainProForm again(data.Make(), {});
        QVERIFY(!again.FirstRun());
    }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
