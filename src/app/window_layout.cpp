#include "app/window_layout.h"

#include <QWidget>
#include <string>

#include "records/settings_file.h"
#include "base/files.h"

void WriteWindowRecord(TStringListEx& record, std::string_view key, const TWindowRecord& window) {
    TStringListEx fields;
    fields.WriteInteger("Top", window.Top);
    fields.WriteInteger("Left", window.Left);
    fields.WriteInteger("Width", window.Width);
    fields.WriteInteger("Height", window.Height);
    fields.WriteInteger("WindowState", window.WindowState);
    record.WriteString(key, fields.JoinFields());
}

void ReadWindowRecord(const TStringListEx& record, std::string_view key, TWindowRecord& window) {
    TStringListEx fields;
    fields.SplitFields(record.ReadString(key, ""));
    window.Top = fields.ReadInteger("Top", window.Top);
    window.Left = fields.ReadInteger("Left", window.Left);
    window.Width = fields.ReadInteger("Width", window.Width);
    window.Height = fields.ReadInteger("Height", window.Height);
    window.WindowState = fields.ReadInteger("WindowState", window.WindowState);
}

void WriteColumnLayout(TStringListEx& record, std::string_view key,
                       const std::vector<TColumnLayout>& columns) {
    TStringListEx byPosition;
    for (size_t i = 0; i < columns.size(); ++i) {
        TStringListEx column;
        column.WriteInteger("Mode", columns[i].Mode);
        column.WriteString("Caption", columns[i].Caption);
        column.WriteInteger("Width", columns[i].Width);
        byPosition.WriteString(std::to_string(i), column.JoinFields());
    }
    record.WriteString(key, byPosition.JoinFields());
}

bool ReadColumnLayout(const TStringListEx& record, std::string_view key,
                      std::vector<TColumnLayout>& columns) {
    SjisString line = record.ReadString(key, "");
    if (line.empty()) return false;
    TStringListEx byPosition;
    byPosition.SplitFields(line);
    if (byPosition.Count() == 0) return true;
    columns.clear();
    for (int i = 0; i < byPosition.Count(); ++i) {
        TStringListEx column;
        column.SplitFields(byPosition.ReadString(std::to_string(i), ""));
        columns.push_back({column.ReadInteger("Mode", 0), column.ReadString("Caption", ""),
                           column.ReadInteger("Width", 10)});
    }
    return true;
}

TWindowRecord WindowRecordOf(const QWidget& window) {
    QRect normal = window.normalGeometry();
    if (normal.isEmpty()) normal = window.geometry();
    int state = window.isMinimized() ? 1 : window.isMaximized() ? 2 : 0;
    return {normal.y(), normal.x(), normal.width(), normal.height(), state};
}

void ApplyWindowRecord(QWidget& window, const TWindowRecord& record) {
    // Leave the maximised state first, so the geometry set becomes the normal one.
    Qt::WindowStates kept =
        window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    window.setWindowState(kept);
    window.setGeometry(record.Left, record.Top, record.Width, record.Height);
    if (record.WindowState == 1) window.setWindowState(kept | Qt::WindowMinimized);
    if (record.WindowState == 2) window.setWindowState(kept | Qt::WindowMaximized);
}

void WriteWindowLayout(TStringListEx& record, std::string_view key, const QWidget& window) {
    WriteWindowRecord(record, key, WindowRecordOf(window));
}

void ReadWindowLayout(const TStringListEx& record, std::string_view key, QWidget& window) {
    TWindowRecord current = WindowRecordOf(window);
    TWindowRecord read = current;
    ReadWindowRecord(record, key, read);
    if (read != current) ApplyWindowRecord(window, read);
}

bool RestoreLayout(const std::filesystem::path& folder, TDataSave& save, QWidget& window,
                   const TLayoutKeys& keys, std::vector<TColumnLayout>* columns) {
    if (FileExistsNoCase(folder, "desktop.txt")) {
        TStringListEx old;
        bool readable = true;
        try {
            old.Lines = ReadFileLines(FindFileNoCase(folder, "desktop.txt"));
        } catch (const FileError&) {
            readable = false;  // an unreadable old file must not stop the start
        }
        if (readable) {
            ReadWindowLayout(old, keys.WindowKey, window);
            bool read = columns && ReadColumnLayout(old, keys.ColumnKey, *columns);
            DeleteFileNoCase(folder, "desktop.txt");
            return read;
        }
    }
    if (const TStringListEx* desktop = save.Store().Section("Desktop"))
        ReadWindowLayout(*desktop, keys.WindowKey, window);
    return false;
}

void StoreLayout(TDataSave& save, const QWidget& window, const TLayoutKeys& keys,
                 const std::vector<TColumnLayout>* columns) {
    TStringListEx desktop;
    if (columns) WriteColumnLayout(desktop, keys.ColumnKey, *columns);
    WriteWindowLayout(desktop, keys.WindowKey, window);
    save.Store().SetSection("Desktop", desktop);
}
