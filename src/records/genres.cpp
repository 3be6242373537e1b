/*
 * Maintains the genre mapping and the filter's time bands. Defaults come from define.ini sections;
 * the user's genre entries are laid over them through upsert, either from config.ini's Genru
 * section or from an old Genru.txt, and saveToSection writes a Version line followed by one joined
 * record per entry. Lookups scan the entries in order and compare text exactly, so the first of
 * several entries with the same text wins. inTimeRect tests a start hour against a band that may
 * wrap past midnight.
 */
#include "records/genres.h"

#include "base/files.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"

namespace {

// Written as the first key of the Genru section and required both there and as the first line of
// Genru.txt; any other value makes those readers return 2.
constexpr int kGenreVersion = 0;

}  // namespace

GenreMapping& GenreMap::add() {
    items_.push_back(std::make_unique<GenreMapping>());
    return *items_.back();
}

int GenreMap::indexOf(std::string_view genre) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->guideGenreText == genre) return static_cast<int>(i);
    return -1;
}

int GenreMap::lookup(std::string_view genre) const {
    int i = indexOf(genre);
    return i < 0 ? -1 : items_[static_cast<size_t>(i)]->recorderGenre;
}

void GenreMap::upsert(const KeyedRecord& record) {
    // Starts from a default mapping, so a missing GenruTvStr gives empty text and a missing
    // GenruRdNo gives 0.
    GenreMapping read;
    read.guideGenreText = record.readString("GenruTvStr", read.guideGenreText);
    read.recorderGenre = record.readInteger("GenruRdNo", read.recorderGenre);
    // Only the first entry with this text is updated; duplicates kept from define.ini after it
    // keep their own numbers.
    int i = indexOf(read.guideGenreText);
    if (i >= 0)
        items_[static_cast<size_t>(i)]->recorderGenre = read.recorderGenre;
    else
        add().assign(read);
}

void GenreMap::assign(const GenreMap& other) {
    // Without this guard, clear() would empty the source before anything was copied.
    if (&other == this) return;
    clear();
    for (const auto& e : other.items_) add().assign(*e);
}

bool GenreMap::sameAs(const GenreMap& other) const {
    // Order matters: two maps with the same entries in a different order are not the same.
    if (count() != other.count()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->guideGenreText != other.items_[i]->guideGenreText ||
            items_[i]->recorderGenre != other.items_[i]->recorderGenre)
            return false;
    return true;
}

void GenreMap::loadDefaults(const SectionedText& definitions) {
    clear();
    const KeyedRecord* section = definitions.section("Genru");
    if (!section) return;
    for (const SjisString& line : section->lines) {
        if (line.empty()) continue;
        KeyedRecord fields;
        fields.splitFields(line);
        GenreMapping& item = add();
        // Each define.ini line is a bare field list, not key=value, so fields are taken
        // positionally: text first, then the number.
        item.guideGenreText = fields.takeFirstString();
        item.recorderGenre = fields.takeFirstInteger();
    }
}

void GenreMap::loadDefaults(const DefinitionsFile& definitions) {
    loadDefaults(definitions.store());
}

int GenreMap::loadFromSection(const KeyedRecord* section) {
    if (!section || section->readInteger("Version", -1) != kGenreVersion) return 2;
    // Index 0 is skipped because saveToSection writes the Version record as the first line; only
    // the lines after it are entries.
    for (size_t i = 1; i < section->lines.size(); ++i) {
        if (section->lines[i].empty()) continue;
        KeyedRecord record;
        record.splitFields(section->lines[i]);
        upsert(record);
    }
    return 4;
}

int GenreMap::loadLegacyFile(const std::filesystem::path& folder) {
    if (!fileExistsNoCase(folder, "Genru.txt")) return 1;
    KeyedRecord file(readFileLines(findFileNoCase(folder, "Genru.txt")));
    // The first line is taken as the version, which leaves only the entry lines for the loop
    // below.
    if (file.takeFirstInteger() != kGenreVersion) return 2;
    for (const SjisString& line : file.lines) {
        if (line.empty()) continue;
        KeyedRecord record;
        record.splitFields(line);
        upsert(record);
    }
    return 4;
}

void GenreMap::saveToSection(KeyedRecord& lines) const {
    lines.clear();
    lines.writeInteger("Version", kGenreVersion);
    for (const auto& e : items_) {
        KeyedRecord record;
        record.writeString("GenruTvStr", e->guideGenreText);
        record.writeInteger("GenruRdNo", e->recorderGenre);
        lines.add(record.joinFields());
    }
}

void TimeBands::loadDefaults(const SectionedText& definitions) {
    items_.clear();
    const KeyedRecord* section = definitions.section("TimeRect");
    if (!section) return;
    for (const SjisString& line : section->lines) {
        if (line.empty()) continue;
        KeyedRecord fields;
        fields.splitFields(line);
        auto item = std::make_unique<TimeBand>();
        item->name = fields.takeFirstString();
        item->startHour = fields.takeFirstInteger();
        // One line gives one band; a band whose end is before its start wraps past midnight (see
        // inTimeRect).
        item->endHour = fields.takeFirstInteger();
        items_.push_back(std::move(item));
    }
}

void TimeBands::loadDefaults(const DefinitionsFile& definitions) {
    loadDefaults(definitions.store());
}

bool inTimeRect(int hour, int startHour, int endHour) {
    // A normal band such as 9..17 contains the hours 9 to 17. For a wrapping band such as 22..4,
    // the hours in the gap 5..21 are excluded: 23 is inside (23 < 22 fails), while 10 is outside
    // because 4 < 10 < 22.
    if (endHour >= startHour) return startHour <= hour && hour <= endHour;
    return !(endHour < hour && hour < startHour);
}
