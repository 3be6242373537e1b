#pragma once
// Keyed text files: the keyed record (key=value lines), the record line (a list
// packed into one escaped, comma-joined line) and the sectioned store.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/text_encoding.h"

// A list of text lines read and written by key. Keys match without regard to
// (ASCII) letter case; the first matching line wins.
class KeyedRecord {
public:
    KeyedRecord() = default;
    explicit KeyedRecord(std::vector<SjisString> initial) : lines(std::move(initial)) {}

    std::vector<SjisString> lines;

    int count() const { return static_cast<int>(lines.size()); }
    const SjisString& operator[](int i) const { return lines[static_cast<size_t>(i)]; }
    SjisString& operator[](int i) { return lines[static_cast<size_t>(i)]; }
    void add(SjisString line) { lines.push_back(std::move(line)); }
    void clear() { lines.clear(); }
    void remove(int i) { lines.erase(lines.begin() + i); }
    bool operator==(const KeyedRecord&) const = default;

    // Index of the first line whose key matches, or -1.
    int indexOfKey(std::string_view key) const;
    // Value of line i (text after the first "="), empty when it has no "=".
    static std::string_view valueOf(std::string_view line);
    static std::string_view keyOf(std::string_view line);

    SjisString readString(std::string_view key, const SjisString& def) const;
    int readInteger(std::string_view key, int def) const;
    unsigned char readFlag(std::string_view key, unsigned char def) const;
    DateTime readDateTime(std::string_view key, const DateTime& def) const;  // throws ConvertError
    int readIndex(std::string_view key, const std::vector<SjisString>& codes, int def) const;

    void writeString(std::string_view key, const SjisString& value);
    void writeInteger(std::string_view key, int value);
    void writeFlag(std::string_view key, unsigned char value);
    void writeDateTime(std::string_view key, const DateTime& value);

    // Escapes "&", "," and line breaks; a lone CR or LF comes back as CR LF.
    static SjisString encodeField(std::string_view text);
    static SjisString decodeField(std::string_view text);
    SjisString joinFields() const;
    void splitFields(std::string_view text);
    int takeFirstInteger();
    SjisString takeFirstString();
    void addInteger(int value);
};

// Parses a whole decimal integer (optional sign, leading blanks allowed). False
// when the text is not one or does not fit in 32 bits.
bool parseInt(std::string_view text, int& out);
// ASCII case-insensitive comparison that leaves Shift-JIS trail bytes alone.
bool sameTextNoCase(std::string_view a, std::string_view b);

// Named sections, each with an owned KeyedRecord body. Names match without
// regard to letter case; duplicates are kept and lookups find the first.
class SectionedText {
public:
    SectionedText() = default;
    SectionedText(const SectionedText&) = delete;
    SectionedText& operator=(const SectionedText&) = delete;

    int count() const { return static_cast<int>(sections_.size()); }
    const SjisString& name(int i) const { return sections_[static_cast<size_t>(i)].name; }
    KeyedRecord& body(int i) { return *sections_[static_cast<size_t>(i)].body; }

    // The live body of the first section with that name, or nullptr.
    KeyedRecord* section(std::string_view name);
    const KeyedRecord* section(std::string_view name) const;
    void setSection(std::string_view name, const std::vector<SjisString>& lines);
    void setSection(std::string_view name, const KeyedRecord& lines) {
        setSection(name, lines.lines);
    }
    void clear() { sections_.clear(); }
    void loadFromLines(const std::vector<SjisString>& lines);
    void saveToLines(std::vector<SjisString>& lines) const;
    void loadFromFile(const std::string& path);      // throws FileError
    void saveToFile(const std::string& path) const;  // throws FileError

private:
    struct Entry {
        SjisString name;
        std::unique_ptr<KeyedRecord> body;
    };
    std::vector<Entry> sections_;
};
