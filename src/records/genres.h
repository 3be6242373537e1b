#pragma once
// Genre mapping (guide-site genre text -> recorder genre number) and the time
// bands offered by the programme list's filter.

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "base/keyed_record.h"
#include "base/text_encoding.h"

class DefinitionsFile;

class GenreMapping final {
public:
    SjisString guideGenreText;  // the guide's text, compared exactly
    int recorderGenre = 0;      // recorder genre (store/rd_define.h recorderGenreNames), -1 none
    void assign(const GenreMapping& other) { *this = other; }
};

class GenreMap final {
public:
    GenreMap() = default;
    GenreMap(const GenreMap&) = delete;
    GenreMap& operator=(const GenreMap&) = delete;

    int count() const { return static_cast<int>(items_.size()); }
    GenreMapping& item(int i) { return *items_.at(static_cast<size_t>(i)); }
    const GenreMapping& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    GenreMapping& add();
    void clear() { items_.clear(); }

    // Recorder genre of the first entry with exactly this text, -1 when none.
    int lookup(std::string_view genre) const;
    int indexOf(std::string_view genre) const;
    // Reads "GenruTvStr" / "GenruRdNo" (missing: empty, 0); updates the entry with that
    // text or appends one.
    void upsert(const KeyedRecord& record);
    void assign(const GenreMap& other);
    // Same entries in the same order.
    bool sameAs(const GenreMap& other) const;

    // Clears, then one entry per line of define.ini's section "Genru": text, number
    // (-1 when unreadable). Duplicates are kept.
    void loadDefaults(const SectionedText& definitions);
    void loadDefaults(const DefinitionsFile& definitions);
    // The user's entries of config.ini's section "Genru" laid over the current ones:
    // 4 read, 2 when the version is not 0 (or the section is missing).
    int loadFromSection(const KeyedRecord* section);
    // The old "Genru.txt" in `folder` (any letter case): 1 missing, 2 other version,
    // 4 read. Throws FileError when it cannot be read.
    int loadLegacyFile(const std::filesystem::path& folder);
    void saveToSection(KeyedRecord& lines) const;

private:
    std::vector<std::unique_ptr<GenreMapping>> items_;
};

// A named range of start hours, both ends included; it may cross midnight.
class TimeBand final {
public:
    SjisString name;
    int startHour = 0;
    int endHour = 0;
};

class TimeBands final {
public:
    TimeBands() = default;
    TimeBands(const TimeBands&) = delete;
    TimeBands& operator=(const TimeBands&) = delete;

    // Clears, then one band per line of define.ini's section "TimeRect": name, start
    // hour, end hour (-1 when unreadable).
    void loadDefaults(const SectionedText& definitions);
    void loadDefaults(const DefinitionsFile& definitions);
    int count() const { return static_cast<int>(items_.size()); }
    const TimeBand& item(int i) const { return *items_.at(static_cast<size_t>(i)); }

private:
    std::vector<std::unique_ptr<TimeBand>> items_;
};

// Whether a programme starting in hour `hour` falls in the band start..end.
bool inTimeRect(int hour, int startHour, int endHour);
inline bool inTimeRect(int hour, const TimeBand& band) {
    return inTimeRect(hour, band.startHour, band.endHour);
}
