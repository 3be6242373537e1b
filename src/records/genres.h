#pragma once
// Genre mapping (guide-site genre text -> recorder genre number) and the time
// bands offered by the programme list's filter.

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

class TDataDef;

class TDataGenruItem final {
public:
    SjisString genruTvStr;  // the guide's text, compared exactly
    int genruRdNo = 0;      // recorder genre (store/rd_define.h RdGenruNames), -1 none
    void assign(const TDataGenruItem& other) { *this = other; }
};

class TDataGenruItems final {
public:
    TDataGenruItems() = default;
    TDataGenruItems(const TDataGenruItems&) = delete;
    TDataGenruItems& operator=(const TDataGenruItems&) = delete;

    int count() const { return static_cast<int>(items_.size()); }
    TDataGenruItem& item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const TDataGenruItem& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    TDataGenruItem& add();
    void clear() { items_.clear(); }

    // Recorder genre of the first entry with exactly this text, -1 when none.
    int lookup(std::string_view genre) const;
    int indexOf(std::string_view genre) const;
    // Reads "GenruTvStr" / "GenruRdNo" (missing: empty, 0); updates the entry with that
    // text or appends one.
    void upsert(const TStringListEx& record);
    void assign(const TDataGenruItems& other);
    // Same entries in the same order.
    bool sameAs(const TDataGenruItems& other) const;

    // Clears, then one entry per line of define.ini's section "Genru": text, number
    // (-1 when unreadable). Duplicates are kept.
    void loadDefaults(const TStringListKey& definitions);
    void loadDefaults(const TDataDef& definitions);
    // The user's entries of config.ini's section "Genru" laid over the current ones:
    // 4 read, 2 when the version is not 0 (or the section is missing).
    int loadFromSection(const TStringListEx* section);
    // The old "Genru.txt" in `folder` (any letter case): 1 missing, 2 other version,
    // 4 read. Throws FileError when it cannot be read.
    int loadLegacyFile(const std::filesystem::path& folder);
    void saveToSection(TStringListEx& lines) const;

private:
    std::vector<std::unique_ptr<TDataGenruItem>> items_;
};

// A named range of start hours, both ends included; it may cross midnight.
class TDataTimeRectItem final {
public:
    SjisString name;
    int startHour = 0;
    int endHour = 0;
};

class TDataTimeRectItems final {
public:
    TDataTimeRectItems() = default;
    TDataTimeRectItems(const TDataTimeRectItems&) = delete;
    TDataTimeRectItems& operator=(const TDataTimeRectItems&) = delete;

    // Clears, then one band per line of define.ini's section "TimeRect": name, start
    // hour, end hour (-1 when unreadable).
    void loadDefaults(const TStringListKey& definitions);
    void loadDefaults(const TDataDef& definitions);
    int count() const { return static_cast<int>(items_.size()); }
    const TDataTimeRectItem& item(int i) const { return *items_.at(static_cast<size_t>(i)); }

private:
    std::vector<std::unique_ptr<TDataTimeRectItem>> items_;
};

// Whether a programme starting in hour `hour` falls in the band start..end.
bool inTimeRect(int hour, int startHour, int endHour);
inline bool inTimeRect(int hour, const TDataTimeRectItem& band) {
    return inTimeRect(hour, band.startHour, band.endHour);
}
