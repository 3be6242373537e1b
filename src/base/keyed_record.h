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
class TStringListEx {
public:
    TStringListEx() = default;
    explicit TStringListEx(std::vector<SjisString> lines) : Lines(std::move(lines)) {}

    std::vector<SjisString> Lines;

    int Count() const { return static_cast<int>(Lines.size()); }
    const SjisString& operator[](int i) const { return Lines[static_cast<size_t>(i)]; }
    SjisString& operator[](int i) { return Lines[static_cast<size_t>(i)]; }
    void Add(SjisString line) { Lines.push_back(std::move(line)); }
    void Clear() { Lines.clear(); }
    void Remove(int i) { Lines.erase(Lines.begin() + i); }
    bool operator==(const TStringListEx&) const = default;

    // Index of the first line whose key matches, or -1.
    int IndexOfKey(std::string_view key) const;
    // Value of line i (text after the first "="), empty when it has no "=".
    static std::string_view ValueOf(std::string_view line);
    static std::string_view KeyOf(std::string_view line);

    SjisString ReadString(std::string_view key, const SjisString& def) const;
    int ReadInteger(std::string_view key, int def) const;
    unsigned char ReadFlag(std::string_view key, unsigned char def) const;
    DateTime ReadDateTime(std::string_view key, const DateTime& def) const;  // throws ConvertError
    int ReadIndex(std::string_view key, const std::vector<SjisString>& codes, int def) const;

    void WriteString(std::string_view key, const SjisString& value);
    void WriteInteger(std::string_view key, int value);
    void WriteFlag(std::string_view key, unsigned char value);
    void WriteDateTime(std::string_view key, const DateTime& value);

    static SjisString EncodeField(std::string_view text);
    static SjisString DecodeField(std::string_view text);
    SjisString JoinFields() const;
    void SplitFields(std::string_view text);
    int TakeFirstInteger();
    SjisString TakeFirstString();
    void AddInteger(int value);
};

// Parses a whole decimal integer (optional sign, leading blanks allowed). False
// when the text is not one or does not fit in 32 bits.
bool ParseInt(std::string_view text, int& out);
// ASCII case-insensitive comparison that leaves Shift-JIS trail bytes alone.
bool SameTextNoCase(std::string_view a, std::string_view b);

// Named sections, each with an owned TStringListEx body. Names match without
// regard to letter case; duplicates are kept and lookups find the first.
class TStringListKey {
public:
    TStringListKey() = default;
    TStringListKey(const TStringListKey&) = delete;
    TStringListKey& operator=(const TStringListKey&) = delete;

    int Count() const { return static_cast<int>(sections_.size()); }
    const SjisString& Name(int i) const { return sections_[static_cast<size_t>(i)].Name; }
    TStringListEx& Body(int i) { return *sections_[static_cast<size_t>(i)].Body; }

    // The live body of the first section with that name, or nullptr.
    TStringListEx* Section(std::string_view name);
    const TStringListEx* Section(std::string_view name) const;
    void SetSection(std::string_view name, const std::vector<SjisString>& lines);
    void SetSection(std::string_view name, const TStringListEx& lines) { SetSection(name, lines.Lines); }
    void Clear() { sections_.clear(); }
    void LoadFromLines(const std::vector<SjisString>& lines);
    void SaveToLines(std::vector<SjisString>& lines) const;
    void LoadFromFile(const std::string& path);  // throws FileError
    void SaveToFile(const std::string& path) const;  // throws FileError

private:
    struct Entry {
        SjisString Name;
        std::unique_ptr<TStringListEx> Body;
    };
    std::vector<Entry> sections_;
};
