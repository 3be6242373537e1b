// The display items dialog: choosing and ordering the programme list's columns and the
// grid's channel columns, written back to the live sets and the settings store.

#include "setup/display_items.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/guide_window.h"
#include "app_fixture.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/definitions_file.h"
#include "records/list_columns.h"
#include "records/settings_file.h"
#include "runtime/shared_objects.h"
#include "ui/qt_text.h"
#include "widget_support.h"

namespace {

// Row captions in list order, so a whole list can be compared at once.
QStringList texts(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

// Column modes in set order, used to compare sets without comparing captions or widths.
std::vector<int> modes(const ListColumns& columns) {
    std::vector<int> out;
    for (int i = 0; i < columns.count(); ++i) out.push_back(columns.item(i).mode);
    return out;
}

// The grid's channel indices in order; they can point past the table.
std::vector<int> order(const GridColumns& grid) {
    std::vector<int> out;
    for (int i = 0; i < grid.count(); ++i) out.push_back(grid.item(i));
    return out;
}

// The shipped catalogue: eleven columns, one of each kind, in kind order.
struct Columns {
    // The outer loop runs over the modes, so the user set gets title, start and channel in that
    // order, whatever order the catalogue has them in.
    Columns() : catalogue(DefinitionsFile(TAVIMORA_SHIPPED_DATA)) {
        // The user shows title, start and channel, in that order.
        for (int mode : {kColumnTitle, kColumnStart, kColumnChannel})
            for (int i = 0; i < catalogue.columns.count(); ++i)
                if (catalogue.columns.item(i).mode == mode)
                    user.columns.add().assign(catalogue.columns.item(i));
    }
    // Caption of the catalogue column with this mode, converted from Shift-JIS; an empty string if
    // no column has that mode.
    QString caption(int mode) const {
        for (int i = 0; i < catalogue.columns.count(); ++i)
            if (catalogue.columns.item(i).mode == mode)
                return fromSjis(catalogue.columns.item(i).caption);
        return {};
    }
    ListColumnSet catalogue;
    ListColumnSet user;
    // Stands in for the settings store: OK writes its section here, and the cancel tests check
    // that no section appears.
    SectionedText store;
};

// Channels A..E; C is not shown in the channel table.
struct Channels {
    Channels() {
        for (const char* name : {"Ａ局", "Ｂ局", "Ｃ局", "Ｄ局", "Ｅ局"}) {
            Channel& channel = table.add();
            channel.name = J(name);
            // Compares the text with the std::string, not the pointers, so only the third channel
            // is hidden.
            channel.visible = name != std::string("Ｃ局");
        }
    }
    ChannelTable table;
    SectionedText store;
};

}  // namespace

class DisplayItemsTest : public QObject {
    Q_OBJECT
private slots:
    void listModeOffersTheCatalogueColumnsNotShown() {
        Columns c;
        QCOMPARE(c.catalogue.columns.count(), 11);
        DisplayItemsDialog form(c.user, c.catalogue, c.store);
        QCOMPARE(form.windowTitle(), u("表示項目の設定"));
        QCOMPARE(texts(form.shownList()),
                 (QStringList{c.caption(kColumnTitle), c.caption(kColumnStart),
                              c.caption(kColumnChannel)}));
        QStringList hidden;
        // The hidden list is the catalogue minus the shown columns, in catalogue order: the eight
        // modes left over.
        for (int mode : {0, 1, 2, 4, 6, 8, 9, 10}) hidden << c.caption(mode);
        QCOMPARE(texts(form.hiddenList()), hidden);
    }

    void listModeChoosesAndOrdersColumns() {
        Columns c;
        DisplayItemsDialog form(c.user, c.catalogue, c.store);
        // Show the genre column, move it to the top, hide the start time.
        form.hiddenList().setCurrentRow(7);  // genre
        child<QPushButton>(form, "BtnShow").click();
        QCOMPARE(form.hiddenList().currentRow(), 6);  // one up
        // The newly shown column is appended as row 3; three Up clicks bring it to row 0, and the
        // fourth does nothing.
        form.shownList().setCurrentRow(3);
        child<QPushButton>(form, "BtnUp").click();
        child<QPushButton>(form, "BtnUp").click();
        child<QPushButton>(form, "BtnUp").click();
        child<QPushButton>(form, "BtnUp").click();  // already first: nothing
        QCOMPARE(form.shownList().currentRow(), 0);
        form.shownList().setCurrentRow(2);  // start
        // Hiding row 2 leaves the selection on row 1, and the hidden column goes to the end of the
        // hidden list, not back to its catalogue place.
        child<QPushButton>(form, "BtnHide").click();
        QCOMPARE(form.shownList().currentRow(), 1);
        QCOMPARE(texts(form.hiddenList()).last(), c.caption(kColumnStart));
        form.shownList().setCurrentRow(2);
        child<QPushButton>(form, "BtnDown").click();  // already last: nothing
        QCOMPARE(texts(form.shownList()),
                 (QStringList{c.caption(kColumnGenre), c.caption(kColumnTitle),
                              c.caption(kColumnChannel)}));
        // Nothing reaches the user's set before OK.
        QCOMPARE(modes(c.user.columns),
                 (std::vector<int>{kColumnTitle, kColumnStart, kColumnChannel}));

        // OK writes the new set both to `c.user` and to the store; reading the store back must
        // give the same columns.
        child<QPushButton>(form, "BtnOk").click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        const std::vector<int> expected{kColumnGenre, kColumnTitle, kColumnChannel};
        QCOMPARE(modes(c.user.columns), expected);
        // The column keeps its caption and width from the catalogue.
        QCOMPARE(fromSjis(c.user.columns.item(0).caption), c.caption(kColumnGenre));
        ListColumnSet stored;
        QVERIFY(stored.loadUser(c.store));
        QCOMPARE(modes(stored.columns), expected);
        QVERIFY(stored.columns.sameAs(c.user.columns));
    }

    void cancelLeavesTheColumnSetAndTheStore() {
        Columns c;
        DisplayItemsDialog form(c.user, c.catalogue, c.store);
        form.shownList().setCurrentRow(0);
        child<QPushButton>(form, "BtnHide").click();
        child<QPushButton>(form, "BtnCancel").click();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(modes(c.user.columns),
                 (std::vector<int>{kColumnTitle, kColumnStart, kColumnChannel}));
        // Cancel leaves the store without a list column section.
        QVERIFY(!c.store.section("TvColumnPro"));
    }

    void gridModeListsTheOrderAndOffersVisibleChannels() {
        Channels c;
        GridColumns grid;
        // E, A, the hidden C (already in the order) and an index beyond the table.
        for (int channel : {4, 0, 2, 9}) grid.add(channel);
        DisplayItemsDialog form(grid, c.table, c.store);
        QVERIFY(form.gridMode());
        // The entry past the table is not listed; only visible channels that are not yet in the
        // order are offered, so B and D.
        QCOMPARE(texts(form.shownList()), (QStringList{u("Ｅ局"), u("Ａ局"), u("Ｃ局")}));
        QCOMPARE(texts(form.hiddenList()), (QStringList{u("Ｂ局"), u("Ｄ局")}));

        // D is added to the end of the order, after 9, and becomes row 3 of the shown list.
        form.hiddenList().setCurrentRow(1);  // D
        child<QPushButton>(form, "BtnShow").click();
        QCOMPARE(texts(form.hiddenList()), QStringList{u("Ｂ局")});
        QCOMPARE(form.hiddenList().currentRow(), 0);
        // D is listed fourth but sits after the entry beyond the table.
        form.shownList().setCurrentRow(3);
        child<QPushButton>(form, "BtnUp").click();
        QCOMPARE(texts(form.shownList()),
                 (QStringList{u("Ｅ局"), u("Ａ局"), u("Ｄ局"), u("Ｃ局")}));
        QCOMPARE(form.shownList().currentRow(), 2);
        form.shownList().setCurrentRow(3);  // C: hidden, and not offered again
        // Once hidden, C is not offered again, because the channel table marks it as not shown.
        child<QPushButton>(form, "BtnHide").click();
        QCOMPARE(texts(form.hiddenList()), QStringList{u("Ｂ局")});
        form.shownList().setCurrentRow(0);
        child<QPushButton>(form, "BtnDown").click();
        QCOMPARE(texts(form.shownList()), (QStringList{u("Ａ局"), u("Ｅ局"), u("Ｄ局")}));
        // The order itself stays as it was until OK.
        QCOMPARE(order(grid), (std::vector<int>{4, 0, 2, 9}));

        child<QPushButton>(form, "BtnOk").click();
        // The entry beyond the table stays in the order.
        const std::vector<int> expected{0, 4, 3, 9};
        QCOMPARE(order(grid), expected);
        GridColumns stored;
        QVERIFY(stored.loadUser(c.store, 10));
        QCOMPARE(order(stored), expected);
    }

    void gridModeCancelLeavesTheOrder() {
        Channels c;
        GridColumns grid;
        // The default order takes the visible channels only, so C (index 2) is missing, as the
        // check after reject() shows.
        grid.setDefault(c.table);
        DisplayItemsDialog form(grid, c.table, c.store);
        form.shownList().setCurrentRow(1);
        child<QPushButton>(form, "BtnHide").click();
        // reject() acts like Cancel: the order stays, and no grid section is written.
        form.reject();
        QCOMPARE(order(grid), (std::vector<int>{0, 1, 3, 4}));
        QVERIFY(!c.store.section("TvColumnSch"));
    }

    void menuItemsOpenTheDialogInTheirModes() {
        AppFixture data;
        data.copyShippedData();
        GuideWindow form(data.make(), {});
        ChannelTable& channels = shared().config->channels;
        for (const char* name : {"ＮＨＫ総合", "テレビ東京"}) {
            Channel& channel = channels.add();
            channel.name = J(name);
            channel.visible = 1;
        }
        // The grid gets both visible channels, indices 0 and 1.
        shared().gridColumns->setDefault(channels);

        struct Case {
            const char* item;
            bool grid;
            QStringList shown;
        };
        // The expected list-mode rows come from a dialog built on the live sets, so the check
        // follows whatever columns the shipped data shows.
        const Case cases[] = {
            {"ItemTvSchConfig", true, {u("ＮＨＫ総合"), u("テレビ東京")}},
            {"ItemTvListCfg", false,
             texts(DisplayItemsDialog(*shared().columns, *shared().defaultColumns,
                                      shared().settings->store())
                       .shownList())},
        };
        for (const Case& c : cases) {
            QAction& item = child<QAction>(form, c.item);
            QVERIFY(item.isEnabled());
            bool seen = false;
            // A zero-delay timer runs inside the modal loop that trigger() starts, so the lambda
            // sees the open dialog and closes it; `seen` proves it ran before trigger() returned.
            QTimer::singleShot(0, this, [&] {
                auto* dialog = qobject_cast<DisplayItemsDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                seen = true;
                QCOMPARE(dialog->gridMode(), c.grid);
                QCOMPARE(texts(dialog->shownList()), c.shown);
                // Hide the first and confirm: the live set follows.
                dialog->shownList().setCurrentRow(0);
                dialog->hideSelected();
                dialog->accept();
            });
            item.trigger();
            QVERIFY(seen);
        }
        // Hiding the first grid channel leaves only index 1, and each mode wrote its own section
        // to the live settings store.
        QCOMPARE(order(*shared().gridColumns), std::vector<int>{1});
        QVERIFY(shared().settings->store().section("TvColumnSch"));
        QVERIFY(shared().settings->store().section("TvColumnPro"));
    }
};

QTEST_MAIN(DisplayItemsTest)
#include "display_items_test.moc"
