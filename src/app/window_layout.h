#pragma once
// Window position, size and state, and list columns, kept in section "Desktop" of
// "config.ini" (formerly in "desktop.txt").

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/keyed_record.h"

class QWidget;
class SettingsFile;

// windowState: 0 normal, 1 minimised, 2 maximised.
struct WindowRecord {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    int windowState = 0;
    bool operator==(const WindowRecord&) const = default;
};

struct ColumnLayout {
    int mode = 0;
    SjisString caption;
    int width = 10;
    bool operator==(const ColumnLayout&) const = default;
};

// The record as one record line under `key`; reading takes each field missing
// from the record (or the whole key) from `window`'s current value.
void writeWindowRecord(KeyedRecord& record, std::string_view key, const WindowRecord& window);
void readWindowRecord(const KeyedRecord& record, std::string_view key, WindowRecord& window);

// The columns as one record line under `key` ("0", "1", ... each holding Mode,
// Caption, Width). Reading replaces `columns` and returns true when the key has a value.
void writeColumnLayout(KeyedRecord& record, std::string_view key,
                       const std::vector<ColumnLayout>& columns);
bool readColumnLayout(const KeyedRecord& record, std::string_view key,
                      std::vector<ColumnLayout>& columns);

// The same for a top-level widget. The stored geometry is the normal (restored)
// one, so a maximised window also gets its normal size back.
WindowRecord windowRecordOf(const QWidget& window);
void applyWindowRecord(QWidget& window, const WindowRecord& record);
void writeWindowLayout(KeyedRecord& record, std::string_view key, const QWidget& window);
void readWindowLayout(const KeyedRecord& record, std::string_view key, QWidget& window);

struct LayoutKeys {
    const char* windowKey;  // "TvProForm", "TvNormalForm"
    const char* columnKey;  // "TvPro", "TvNormal"
};

// At window creation: "desktop.txt" when it exists (window and columns; the file is
// deleted afterwards), else the window key of section "Desktop"; else the window keeps
// its design geometry. `columns` may be null while the window has no list; returns
// whether columns were read into it.
bool restoreLayout(const std::filesystem::path& folder, SettingsFile& save, QWidget& window,
                   const LayoutKeys& keys, std::vector<ColumnLayout>* columns);

// When the window closes: section "Desktop" becomes the columns (when given) followed
// by the window record. The file is written at shut-down.
void storeLayout(SettingsFile& save, const QWidget& window, const LayoutKeys& keys,
                 const std::vector<ColumnLayout>* columns);
