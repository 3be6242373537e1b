#pragma once
// Window position, size and state, and list columns, kept in section "Desktop" of
// "config.ini" (formerly in "desktop.txt").

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/keyed_record.h"

class QWidget;
class TDataSave;

// WindowState: 0 normal, 1 minimised, 2 maximised.
struct TWindowRecord {
    int Top = 0;
    int Left = 0;
    int Width = 0;
    int Height = 0;
    int WindowState = 0;
    bool operator==(const TWindowRecord&) const = default;
};

struct TColumnLayout {
    int Mode = 0;
    SjisString Caption;
    int Width = 10;
    bool operator==(const TColumnLayout&) const = default;
};

// The record as one record line under `key`; reading takes each field missing
// from the record (or the whole key) from `window`'s current value.
void WriteWindowRecord(TStringListEx& record, std::string_view key, const TWindowRecord& window);
void ReadWindowRecord(const TStringListEx& record, std::string_view key, TWindowRecord& window);

// The columns as one record line under `key` ("0", "1", ... each holding Mode,
// Caption, Width). Reading replaces `columns` and returns true when the key has a value.
void WriteColumnLayout(TStringListEx& record, std::string_view key,
                       const std::vector<TColumnLayout>& columns);
bool ReadColumnLayout(const TStringListEx& record, std::string_view key,
                      std::vector<TColumnLayout>& columns);

// The same for a top-level widget. The stored geometry is the normal (restored)
// one, so a maximised window also gets its normal size back.
TWindowRecord WindowRecordOf(const QWidget& window);
void ApplyWindowRecord(QWidget& window, const TWindowRecord& record);
void WriteWindowLayout(TStringListEx& record, std::string_view key, const QWidget& window);
void ReadWindowLayout(const TStringListEx& record, std::string_view key, QWidget& window);

struct TLayoutKeys {
    const char* WindowKey;  // "TvProForm", "TvNormalForm"
    const char* ColumnKey;  // "TvPro", "TvNormal"
};

// At window creation: "desktop.txt" when it exists (window and columns; the file is
// deleted afterwards), else the window key of section "Desktop"; else the window keeps
// its design geometry. `columns` may be null while the window has no list; returns
// whether columns were read into it.
bool RestoreLayout(const std::filesystem::path& folder, TDataSave& save, QWidget& window,
                   const TLayoutKeys& keys, std::vector<TColumnLayout>* columns);

// When the window closes: section "Desktop" becomes the columns (when given) followed
// by the window record. The file is written at shut-down.
void StoreLayout(TDataSave& save, const QWidget& window, const TLayoutKeys& keys,
                 const std::vector<TColumnLayout>* columns);
