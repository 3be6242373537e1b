/*
 * Stores window geometry and list columns as record lines nested inside a KeyedRecord line, and
 * converts between a QWidget and a WindowRecord. Reading starts from current values, so any absent
 * field leaves its value as it was. restoreLayout prefers "desktop.txt" when present and asks
 * SettingsFile to retire it once saved; otherwise it reads the window key of section "Desktop".
 * storeLayout rebuilds that section from the window and columns.
 */
#include "app/window_layout.h"

#include <QWidget>
#include <string>

#include "base/files.h"
#include "records/settings_file.h"

void writeWindowRecord(KeyedRecord& record, std::string_view key, const WindowRecord& window) {
    KeyedRecord fields;
    fields.writeInteger("Top", window.top);
    fields.writeInteger("Left", window.left);
    fields.writeInteger("Width", window.width);
    fields.writeInteger("Height", window.height);
    fields.writeInteger("WindowState", window.windowState);
    // The five fields are joined into one string stored under `key`, so a window occupies a single
    // line of the outer record.
    record.writeString(key, fields.joinFields());
}

void readWindowRecord(const KeyedRecord& record, std::string_view key, WindowRecord& window) {
    KeyedRecord fields;
    fields.splitFields(record.readString(key, ""));
    // Each default is the field's current value, so a missing key or field keeps it unchanged.
    window.top = fields.readInteger("Top", window.top);
    window.left = fields.readInteger("Left", window.left);
    window.width = fields.readInteger("Width", window.width);
    window.height = fields.readInteger("Height", window.height);
    window.windowState = fields.readInteger("WindowState", window.windowState);
}

void writeColumnLayout(KeyedRecord& record, std::string_view key,
                       const std::vector<ColumnLayout>& columns) {
    KeyedRecord byPosition;
    for (size_t i = 0; i < columns.size(); ++i) {
        KeyedRecord column;
        column.writeInteger("Mode", columns[i].mode);
        column.writeString("Caption", columns[i].caption);
        column.writeInteger("Width", columns[i].width);
        // Columns are keyed by their position as text ("0", "1", ...), which readColumnLayout
        // reads back in order.
        byPosition.writeString(std::to_string(i), column.joinFields());
    }
    record.writeString(key, byPosition.joinFields());
}

bool readColumnLayout(const KeyedRecord& record, std::string_view key,
                      std::vector<ColumnLayout>& columns) {
    SjisString line = record.readString(key, "");
    if (line.empty()) return false;
    KeyedRecord byPosition;
    byPosition.splitFields(line);
    // A present but fieldless value reports success while leaving `columns` untouched.
    if (byPosition.count() == 0) return true;
    columns.clear();
    // Indices 0 to count()-1 are read; an index with no value yields the defaults Mode 0, empty
    // caption, Width 10.
    for (int i = 0; i < byPosition.count(); ++i) {
        KeyedRecord column;
        column.splitFields(byPosition.readString(std::to_string(i), ""));
        columns.push_back({column.readInteger("Mode", 0), column.readString("Caption", ""),
                           column.readInteger("Width", 10)});
    }
    return true;
}

WindowRecord windowRecordOf(const QWidget& window) {
    QRect normal = window.normalGeometry();
    // An empty normal geometry falls back to the current geometry, so the record never holds an
    // empty rectangle from that source.
    if (normal.isEmpty()) normal = window.geometry();
    // Minimised takes precedence: a window both minimised and maximised is stored as 1.
    int state = window.isMinimized() ? 1 : window.isMaximized() ? 2 : 0;
    return {normal.y(), normal.x(), normal.width(), normal.height(), state};
}

void applyWindowRecord(QWidget& window, const WindowRecord& record) {
    // Leave the maximised state first, so the geometry set becomes the normal one.
    Qt::WindowStates kept =
        window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    window.setWindowState(kept);
    window.setGeometry(record.left, record.top, record.width, record.height);
    // `kept` preserves flags other than minimised, maximised and full screen, such as active.
    if (record.windowState == 1) window.setWindowState(kept | Qt::WindowMinimized);
    if (record.windowState == 2) window.setWindowState(kept | Qt::WindowMaximized);
}

void writeWindowLayout(KeyedRecord& record, std::string_view key, const QWidget& window) {
    writeWindowRecord(record, key, windowRecordOf(window));
}

void readWindowLayout(const KeyedRecord& record, std::string_view key, QWidget& window) {
    WindowRecord current = windowRecordOf(window);
    WindowRecord read = current;
    readWindowRecord(record, key, read);
    // An unchanged record leaves the window alone, avoiding a needless state reset and geometry
    // set.
    if (read != current) applyWindowRecord(window, read);
}

bool restoreLayout(const std::filesystem::path& folder, SettingsFile& save, QWidget& window,
                   const LayoutKeys& keys, std::vector<ColumnLayout>* columns) {
    if (fileExistsNoCase(folder, "desktop.txt")) {
        KeyedRecord old;
        bool readable = true;
        try {
            old.lines = readFileLines(findFileNoCase(folder, "desktop.txt"));
        } catch (const FileError&) {
            readable = false;  // an unreadable old file must not stop the start
        }
        if (readable) {
            readWindowLayout(old, keys.windowKey, window);
            // With null `columns` nothing is read and the result is false.
            bool read = columns && readColumnLayout(old, keys.columnKey, *columns);
            // Deleted only once config.ini holds the layout.
            save.retireAfterSaving("desktop.txt", "Desktop");
            // Returning here means section "Desktop" is ignored whenever "desktop.txt" was
            // readable.
            return read;
        }
    }
    // Only the window key is read from the section; columns are not, so this path always returns
    // false. With no section the window keeps its geometry.
    if (const KeyedRecord* desktop = save.store().section("Desktop"))
        readWindowLayout(*desktop, keys.windowKey, window);
    return false;
}

void storeLayout(SettingsFile& save, const QWidget& window, const LayoutKeys& keys,
                 const std::vector<ColumnLayout>* columns) {
    KeyedRecord desktop;
    if (columns) writeColumnLayout(desktop, keys.columnKey, *columns);
    writeWindowLayout(desktop, keys.windowKey, window);
    // The whole section is replaced, with the column line written before the window line.
    save.store().setSection("Desktop", desktop);
}
