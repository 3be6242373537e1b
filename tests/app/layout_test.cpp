/*
 * Checks how window positions and list column layouts are written into and read back from the
 * "Desktop" section of config.ini. Free functions turn WindowRecord and ColumnLayout values into
 * single key lines of a KeyedRecord and back. The later cases run GuideWindow and SimpleWindow on
 * an AppFixture data folder and inspect the file each leaves after closing. Each window type
 * writes its own key, and closing rewrites the whole Desktop section, so one window's close drops
 * the other's line. A desktop.txt in the folder is preferred over the section and is removed only
 * once config.ini has been written.
 */
#include <QHeaderView>
#include <QMainWindow>
#include <QtTest>

#include "app/guide_window.h"
#include "app/simple_window.h"
#include "app/window_layout.h"
#include "app_fixture.h"
#include "records/list_columns.h"
#include "records/settings_file.h"
#include "runtime/shared_objects.h"
#include "ui/qt_text.h"
#include "views/programme_list.h"
#include "views/virtual_list_view.h"
#include "widget_support.h"

namespace {

// Reads one key of the Desktop section from config.ini as it now stands on disk. A missing section
// or key yields an empty string, so a test can tell a dropped line from a stored one.
SjisString desktopLine(AppFixture& data, const char* key) {
    SectionedText store;
    data.loadConfig(store);
    const KeyedRecord* desktop = store.section("Desktop");
    return desktop ? desktop->readString(key, "") : SjisString();
}

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    // Fields go out in the order Top, Left, Width, Height, WindowState, comma-joined after the
    // window's key. The read with "tvproform" shows that the key is matched without regard to
    // case.
    void windowRecordLine() {
        KeyedRecord record;
        writeWindowRecord(record, "TvProForm", {212, 373, 678, 415, 2});
        QCOMPARE(record.lines,
                 std::vector<SjisString>{
                     "TvProForm=Top=212,Left=373,Width=678,Height=415,WindowState=2"});
        WindowRecord read{1, 2, 3, 4, 0};
        readWindowRecord(record, "tvproform", read);
        QCOMPARE(read, (WindowRecord{212, 373, 678, 415, 2}));
    }

    // Only fields present in the line overwrite the record: Width becomes 500 and the rest stay 1,
    // 2, 4, 2. A key with no line at all leaves the record as it was.
    void missingFieldsKeepTheWindowsValues() {
        KeyedRecord record({"TvProForm=Width=500"});
        WindowRecord read{1, 2, 3, 4, 2};
        readWindowRecord(record, "TvProForm", read);
        QCOMPARE(read, (WindowRecord{1, 2, 500, 4, 2}));
        readWindowRecord(record, "TvNormalForm", read);
        QCOMPARE(read, (WindowRecord{1, 2, 500, 4, 2}));
    }

    // Captions holding a comma, an ampersand or an equals sign survive the trip, and all three
    // columns share one line of the record.
    void columnRecordRoundTrip() {
        std::vector<ColumnLayout> columns{{7, J("番組名,話"), 300}, {0, "", 36}, {3, "a&b=c", 44}};
        KeyedRecord record;
        writeColumnLayout(record, "TvNormal", columns);
        QCOMPARE(record.count(), 1);
        std::vector<ColumnLayout> read{{1, "old", 1}};
        QVERIFY(readColumnLayout(record, "TvNormal", read));
        QCOMPARE(read, columns);
    }

    // An absent key returns false and keeps the caller's vector. A present key replaces the vector
    // entirely, so the old single column is gone from the result.
    void columnRecordDefaults() {
        std::vector<ColumnLayout> read{{1, "old", 1}};
        QVERIFY(!readColumnLayout(KeyedRecord(), "TvNormal", read));
        QCOMPARE(read.size(), size_t{1});  // unchanged
        // A column without keys reads Mode 0, empty caption, width 10.
        KeyedRecord record({"TvNormal=0=,1=Mode=4"});
        QVERIFY(readColumnLayout(record, "TvNormal", read));
        QCOMPARE(read, (std::vector<ColumnLayout>{{0, "", 10}, {4, "", 10}}));
    }

    void maximisedWindowReopensMaximised() {
        KeyedRecord record;
        {
            QMainWindow window;
            window.setGeometry(30, 40, 500, 300);
            window.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_VERIFY(window.isMaximized());
            writeWindowLayout(record, "TvProForm", window);
        }
        WindowRecord stored;
        readWindowRecord(record, "TvProForm", stored);
        // The window was at x 30, y 40 and reads back as Top 40, Left 30, because Top holds the y
        // coordinate.
        QCOMPARE(stored, (WindowRecord{40, 30, 500, 300, 2}));

        QMainWindow reopened;
        reopened.setGeometry(0, 0, 200, 100);
        readWindowLayout(record, "TvProForm", reopened);
        reopened.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reopened));
        QTRY_VERIFY(reopened.isMaximized());
        // The stored state 2 makes the reopened window maximised, and its normal geometry is the
        // stored one, not the 200 by 100 it was given before reading.
        QCOMPARE(reopened.normalGeometry(), QRect(30, 40, 500, 300));
    }

    void normalWindowGetsItsGeometryBack() {
        KeyedRecord record;
        writeWindowRecord(record, "TvNormalForm", {50, 60, 420, 310, 0});
        QMainWindow window;
        // A stored WindowState of 0 clears a maximised state set before reading. Left 60 and Top
        // 50 put the window at x 60, y 50, and windowRecordOf turns it back into the same record.
        window.setWindowState(Qt::WindowMaximized);
        readWindowLayout(record, "TvNormalForm", window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.isMaximized());
        QCOMPARE(window.geometry(), QRect(60, 50, 420, 310));
        QCOMPARE(windowRecordOf(window), (WindowRecord{50, 60, 420, 310, 0}));
    }

    // The default window stores its record at close; the "-e" window's record does
    // not carry "TvProForm", so the default window then keeps its design geometry.
    void simpleWindowRecordLeavesDefaultWindowAtDesign() {
        AppFixture data;
        data.copyShippedData();
        QRect design;
        {
            GuideWindow form(data.make(), {});
            design = form.normalGeometry();
            // On a fresh folder GuideWindow opens maximised, and its normal geometry is the design
            // value the test remembers.
            QVERIFY(form.windowState() & Qt::WindowMaximized);
            form.setWindowState(Qt::WindowNoState);
            form.setGeometry(design.translated(7, 9));
            form.close();
        }
        // The move of 7 to the right shows in the stored TvProForm line as Left.
        QVERIFY(desktopLine(data, "TvProForm").find("Left=" + std::to_string(design.x() + 7)) !=
                SjisString::npos);
        {
            SimpleWindow form(data.make(), {});
            form.setGeometry(11, 12, 613, 414);
            form.close();
        }
        // Closing SimpleWindow rewrote the Desktop section with only its own key, so the TvProForm
        // line from the earlier close is gone.
        QCOMPARE(desktopLine(data, "TvProForm"), SjisString());
        QCOMPARE(desktopLine(data, "TvNormalForm"),
                 SjisString("Top=12,Left=11,Width=613,Height=414,WindowState=0"));
        // With no TvProForm line, the default window falls back to its design geometry and opens
        // maximised.
        GuideWindow form(data.make(), {});
        QCOMPARE(form.normalGeometry(), design);
        QVERIFY(form.windowState() & Qt::WindowMaximized);
    }

    void simpleWindowRestoresItsRecord() {
        AppFixture data;
        data.copyShippedData();
        data.writeSjis(
            "config.ini",
            {"[Desktop]", "TvNormalForm=Top=21,Left=22,Width=623,Height=424,WindowState=0"});
        SimpleWindow form(data.make(), {});
        QCOMPARE(form.geometry(), QRect(22, 21, 623, 424));
    }

    void simpleWindowStoresItsListColumns() {
        AppFixture data;
        data.copyShippedData();
        {
            SimpleWindow form(data.make(), {});
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // The title column is widened through the header, as a user's drag would do.
            form.programmeList().listView().horizontalHeader()->resizeSection(kColumnTitle, 222);
            form.close();
        }
        SectionedText store;
        data.loadConfig(store);
        const KeyedRecord* desktop = store.section("Desktop");
        QVERIFY(desktop);
        // On close, the section holds exactly the column line and then the window line, in that
        // order.
        QVERIFY(desktop->lines.size() == 2);
        QVERIFY(desktop->lines[0].rfind("TvNormal=", 0) == 0);
        QVERIFY(desktop->lines[1].rfind("TvNormalForm=Top=", 0) == 0);
        std::vector<ColumnLayout> columns;
        QVERIFY(readColumnLayout(*desktop, "TvNormal", columns));
        QCOMPARE(static_cast<int>(columns.size()), kColumnGenre + 1);  // the shipped set
        QCOMPARE(columns[kColumnTitle].mode, static_cast<int>(kColumnTitle));
        QCOMPARE(fromSjis(columns[kColumnTitle].caption), u("番組名"));
        QCOMPARE(columns[kColumnTitle].width, 222);
    }

    // Both config.ini and Desktop.txt hold a TvProForm line, with different geometries.
    void desktopTxtIsReadOnceAndDeleted() {
        AppFixture data;
        data.copyShippedData();
        data.writeSjis("config.ini",
                       {"[Desktop]", "TvProForm=Top=1,Left=2,Width=301,Height=302,WindowState=0"});
        data.writeSjis("Desktop.txt", {"TvProForm=Top=5,Left=6,Width=401,Height=402,WindowState=0",
                                       "TvPro=0=Mode=7&cCaption=x"});
        {
            GuideWindow form(data.make(), {});
            QVERIFY(!form.isMaximized());
            QCOMPARE(form.geometry(), QRect(6, 5, 401, 402));  // desktop.txt wins over the section
            form.setGeometry(16, 15, 411, 412);
            form.close();
        }
        // After a close that wrote config.ini, the file is removed, and the next start reads the
        // geometry saved at close: 16, 15, 411, 412.
        QVERIFY(!data.exists("Desktop.txt"));
        GuideWindow form(data.make(), {});
        QCOMPARE(form.geometry(), QRect(16, 15, 411, 412));
    }

    // Until config.ini has been written with the layout, desktop.txt is its only copy.
    void desktopTxtStaysWhenConfigIniCannotBeWritten() {
        AppFixture data;
        data.copyShippedData();
        data.writeSjis("desktop.txt",
                       {"TvProForm=Top=5,Left=6,Width=401,Height=402,WindowState=0"});
        // A directory named config.ini makes the write at close fail. The lower-case desktop.txt
        // is read just as Desktop.txt is.
        QVERIFY(std::filesystem::create_directory(data.folder() / "config.ini"));
        {
            GuideWindow form(data.make(), {});
            QCOMPARE(form.geometry(), QRect(6, 5, 401, 402));
            form.close();
        }
        // Because the write failed, desktop.txt is kept. Once the directory is removed, it still
        // supplies the geometry.
        QVERIFY(data.exists("desktop.txt"));
        QVERIFY(std::filesystem::remove(data.folder() / "config.ini"));
        GuideWindow form(data.make(), {});
        QCOMPARE(form.geometry(), QRect(6, 5, 401, 402));
    }

    // The Desktop section need not follow the other sections: placed first in the file, it still
    // restores x 32, y 31.
    void desktopAsFirstSectionIsRestored() {
        AppFixture data;
        data.copyShippedData();
        data.writeSjis("config.ini",
                       {"[Desktop]", "TvProForm=Top=31,Left=32,Width=533,Height=334,WindowState=0",
                        "[Root]", "TvReadDay=5"});
        GuideWindow form(data.make(), {});
        QVERIFY(!form.isMaximized());
        QCOMPARE(form.geometry(), QRect(32, 31, 533, 334));
    }

    void closingReplacesTheDesktopSection() {
        AppFixture data;
        data.copyShippedData();
        data.writeSjis("config.ini",
                       {"[Desktop]", "TvNormal=0=Mode=1", "Other=1", "[Root]", "TvReadDay=5"});
        {
            GuideWindow form(data.make(), {});
            form.close();
        }
        SectionedText store;
        data.loadConfig(store);
        QCOMPARE(store.name(0), SjisString("Desktop"));  // stays in its place
        const KeyedRecord* desktop = store.section("Desktop");
        QVERIFY(desktop);
        // The old TvNormal and Other lines are dropped, leaving only the one TvProForm line.
        // Root's TvReadDay of 5 is left as it was.
        QCOMPARE(desktop->count(), 1);
        QVERIFY(desktop->lines[0].rfind("TvProForm=Top=", 0) == 0);
        QCOMPARE(store.section("Root")->readInteger("TvReadDay", 0), 5);
    }
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
