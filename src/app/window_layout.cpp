#include "app/window_layout.h"

#include <QWidget>
#include <string>

#include "records/settings_file.h"
#include "base/files.h"

void writeWindowRecord(TStringListEx& record, std::string_view key, const TWindowRecord& window) {
    TStringListEx fields;
    fields.writeInteger("Top", window.top);
    fields.writeInteger("Left", window.left);
    fields.writeInteger("Width", window.width);
    fields.writeInteger("Height", window.height);
    fields.writeInteger("WindowState", window.windowState);
    record.writeString(key, fields.joinFields());
}

void readWindowRecord(const TStringListEx& record, std::string_view key, TWindowRecord& window) {
    TStringListEx fields;
    fields.splitFields(record.readString(key, ""));
    window.top = fields.readInteger("Top", window.top);
    window.left = fields.readInteger("Left", window.left);
    window.width = fields.readInteger("Width", window.width);
    window.height = fields.readInteger("Height", window.height);
    window.windowState = fields.readInteger("WindowState", window.windowState);
}

void writeColumnLayout(TStringListEx& record, std::string_view key,
                       const std::vector<TColumnLayout>& columns) {
    TStringListEx byPosition;
    for (size_t i = 0; i < columns.size(); ++i) {
        TStringListEx column;
        column.writeInteger("Mode", columns[i].mode);
        column.writeString("Caption", columns[i].caption);
        column.writeInteger("Width", columns[i].width);
        byPosition.writeString(std::to_string(i), column.joinFields());
    }
    record.writeString(key, byPosition.joinFields());
}

bool readColumnLayout(const TStringListEx& record, std::string_view key,
                      std::vector<TColumnLayout>& columns) {
    SjisString line = record.readString(key, "");
    if (line.empty()) return false;
    TStringListEx byPosition;
    byPosition.splitFields(line);
    if (byPosition.count() == 0) return true;
    columns.clear();
    for (int i = 0; i < byPosition.count(); ++i) {
        TStringListEx column;
        column.splitFields(byPosition.readString(std::to_string(i), ""));
        columns.push_back({column.readInteger("Mode", 0), column.readString("Caption", ""),
                           column.readInteger("Width", 10)});
    }
    return true;
}

TWindowRecord windowRecordOf(const QWidget& window) {
    QRect normal = window.normalGeometry();
    if (normal.isEmpty()) normal = window.geometry();
    int state = window.isMinimized() ? 1 : window.isMaximized() ? 2 : 0;
    return {normal.y(), normal.x(), normal.width(), normal.height(), state};
}

void applyWindowRecord(QWidget& window, const TWindowRecord& record) {
    // Leave the maximised state first, so the geometry set becomes the normal one.
    Qt::WindowStates kept =
        window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    window.setWindowState(kept);
    window.setGeometry(record.left, record.top, record.width, record.height);
    if (record.windowState == 1) window.setWindowState(kept | Qt::WindowMinimized);
    if (record.windowState == 2) window.setWindowState(kept | Qt::WindowMaximized);
}

void writeWindowLayout(TStringListEx& record, std::string_view key, const QWidget& window) {
    writeWindowRecord(record, key, windowRecordOf(window));
}

void readWindowLayout(const TStringListEx& record, std::string_view key, QWidget& window) {
    TWindowRecord current = windowRecordOf(window);
    TWindowRecord read = current;
    readWindowRecord(record, key, read);
    if (read != current) applyWindowRecord(window, read);
}

bool restoreLayout(const std::filesystem::path& folder, TDataSave& save, QWidget& window,
                   const TLayoutKeys& keys, std::vector<TColumnLayout>* columns) {
    if (fileExistsNoCase(folder, "desktop.txt")) {
        TStringListEx old;
        bool readable = true;
        try {
            old.lines = readFileLines(findFileNoCase(folder, "desktop.txt"));
        } catch (const FileError&) {
            readable = false;  // an unreadable old file must not stop the start
        }
        if (readable) {
            readWindowLayout(old, keys.windowKey, window);
            bool read = columns && readColumnLayout(old, keys.columnKey, *columns);
            deleteFileNoCase(folder, "desktop.txt");
            return read;
        }
    }
    if (const TStringListEx* desktop = save.store().section("Desktop"))
        readWindowLayout(*desktop, keys.windowKey, window);
    return false;
}

void storeLayout(TDataSave& save, const QWidget& window, const TLayoutKeys& keys,
                 const std::vector<TColumnLayout>* columns) {
    TStringListEx desktop;
    if (columns) writeColumnLayout(desktop, keys.columnKey, *columns);
    writeWindowLayout(desktop, keys.windowKey, window);
    save.store().setSection("Desktop", desktop);
}
