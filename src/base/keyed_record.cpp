/*
 * Key=value line lists, their packing into one comma-separated escaped line, and bracketed
 * sections of such lists. KeyedRecord finds a line by matching the text before its first "="
 * through sameTextNoCase; writes update that line, append a new one, or delete it. encodeField and
 * decodeField make any line safe to join with commas, and SectionedText splits a file into named
 * KeyedRecord bodies and writes them back.
 */
#include "base/keyed_record.h"

#include <climits>

#include "base/files.h"

namespace {

bool isLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Replaces every occurrence of `from` by `to`, scanning left to right.
void replaceAll(SjisString& s, std::string_view from, std::string_view to) {
    // Returns early without copying when there is nothing to replace.
    if (s.find(from) == SjisString::npos) return;
    SjisString out;
    out.reserve(s.size() + 8);
    size_t pos = 0;
    for (;;) {
        size_t hit = s.find(from, pos);
        if (hit == SjisString::npos) break;
        out.append(s, pos, hit - pos);
        out += to;
        // Searching resumes after the replaced text, so an inserted `to` is never matched again.
        pos = hit + from.size();
    }
    out.append(s, pos, SjisString::npos);
    s.swap(out);
}

}  // namespace

bool sameTextNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // A lead byte and its trail byte are compared exactly as a pair, so a trail byte in the
        // letter range is not folded.
        if (isLead(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

bool parseInt(std::string_view text, int& out) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    // An empty text, or a lone sign, is not a number.
    if (i >= text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // The bound is INT_MAX + 1 so that "-2147483648" (INT_MIN) still parses; any longer run of
        // digits stops here before the 64-bit value can overflow.
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (neg) v = -v;
    if (v > INT_MAX || v < INT_MIN) return false;
    out = static_cast<int>(v);
    return true;
}

std::string_view KeyedRecord::keyOf(std::string_view line) {
    size_t eq = line.find('=');
    return eq == std::string_view::npos ? line : line.substr(0, eq);
}

std::string_view KeyedRecord::valueOf(std::string_view line) {
    size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

int KeyedRecord::indexOfKey(std::string_view key) const {
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        size_t eq = line.find('=');
        // Lines without "=" have no key and never match, even when their whole text equals `key`.
        if (eq != std::string_view::npos && sameTextNoCase(line.substr(0, eq), key))
            return static_cast<int>(i);
    }
    return -1;
}

SjisString KeyedRecord::readString(std::string_view key, const SjisString& def) const {
    int i = indexOfKey(key);
    if (i < 0) return def;
    std::string_view v = valueOf(lines[static_cast<size_t>(i)]);
    // A present key with an empty value reads as the default, consistent with writeString deleting
    // lines whose value is empty.
    return v.empty() ? def : SjisString(v);
}

int KeyedRecord::readInteger(std::string_view key, int def) const {
    int i = indexOfKey(key);
    if (i < 0) return def;
    int v;
    return parseInt(valueOf(lines[static_cast<size_t>(i)]), v) ? v : def;
}

unsigned char KeyedRecord::readFlag(std::string_view key, unsigned char def) const {
    // The integer is cut to its low byte, so 257 reads as 1.
    return static_cast<unsigned char>(readInteger(key, def));
}

DateTime KeyedRecord::readDateTime(std::string_view key, const DateTime& def) const {
    int i = indexOfKey(key);
    if (i < 0) return def;
    std::string_view v = valueOf(lines[static_cast<size_t>(i)]);
    while (!v.empty() && static_cast<unsigned char>(v.front()) <= ' ') v.remove_prefix(1);
    while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
    // Bytes up to and including space are trimmed from both ends; a value that is blank after
    // trimming gives the default.
    return v.empty() ? def : parseShortDateTime(v);
}

int KeyedRecord::readIndex(std::string_view key, const std::vector<SjisString>& codes,
                           int def) const {
    int i = indexOfKey(key);
    if (i < 0) return def;
    std::string_view v = valueOf(lines[static_cast<size_t>(i)]);
    for (size_t c = 0; c < codes.size(); ++c)
        if (codes[c] == v) return static_cast<int>(c);
    return def;
}

void KeyedRecord::writeString(std::string_view key, const SjisString& value) {
    int i = indexOfKey(key);
    // An empty value deletes the line instead of storing "key=", so a later read returns the
    // caller's default.
    if (value.empty()) {
        if (i >= 0) remove(i);
        return;
    }
    if (i >= 0) {
        SjisString& line = lines[static_cast<size_t>(i)];
        // The line's existing key spelling is kept; only the first matching line changes, and
        // later duplicates stay as they are.
        line.resize(line.find('=') + 1);
        line += value;
    } else {
        SjisString line(key);
        line += '=';
        line += value;
        lines.push_back(std::move(line));
    }
}

void KeyedRecord::writeInteger(std::string_view key, int value) {
    writeString(key, std::to_string(value));
}

void KeyedRecord::writeFlag(std::string_view key, unsigned char value) {
    writeString(key, std::to_string(value));
}

void KeyedRecord::writeDateTime(std::string_view key, const DateTime& value) {
    writeString(key, formatShortDateTime(value));
}

SjisString KeyedRecord::encodeField(std::string_view text) {
    SjisString s(text);
    // "&" is escaped first so that the "&" of the escapes added next is not escaped again.
    replaceAll(s, "&", "&a");
    replaceAll(s, ",", "&c");
    replaceAll(s, "\r\n", "&d");
    // A lone CR or LF would break the file line: it is kept as a CR LF.
    replaceAll(s, "\r", "&d");
    replaceAll(s, "\n", "&d");
    return s;
}

SjisString KeyedRecord::decodeField(std::string_view text) {
    SjisString s(text);
    // "&a" is undone last: text "&d" encodes as "&ad", and only after "&d" and "&c" are replaced
    // can "&a" turn back into "&" without forming a new escape.
    replaceAll(s, "&d", "\r\n");
    replaceAll(s, "&c", ",");
    replaceAll(s, "&a", "&");
    return s;
}

SjisString KeyedRecord::joinFields() const {
    SjisString out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += ',';
        out += encodeField(lines[i]);
    }
    return out;
}

// At least one line always results: "" gives one empty line, and "a,,b" gives "a", "", "b". An
// empty record joins to "" and so splits back into one empty line, not none.
void KeyedRecord::splitFields(std::string_view text) {
    lines.clear();
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            lines.push_back(decodeField(text.substr(start)));
            return;
        }
        lines.push_back(decodeField(text.substr(start, comma - start)));
        start = comma + 1;
    }
}

int KeyedRecord::takeFirstInteger() {
    // -1 is returned both for an empty list and for an unparsable first line, and the line is
    // removed in the second case too.
    if (lines.empty()) return -1;
    int v;
    if (!parseInt(lines.front(), v)) v = -1;
    lines.erase(lines.begin());
    return v;
}

SjisString KeyedRecord::takeFirstString() {
    if (lines.empty()) return {};
    SjisString v = decodeField(lines.front());
    lines.erase(lines.begin());
    return v;
}

void KeyedRecord::addInteger(int value) { lines.push_back(std::to_string(value)); }

KeyedRecord* SectionedText::section(std::string_view name) {
    for (auto& e : sections_)
        if (sameTextNoCase(e.name, name)) return e.body.get();
    return nullptr;
}

const KeyedRecord* SectionedText::section(std::string_view name) const {
    for (const auto& e : sections_)
        if (sameTextNoCase(e.name, name)) return e.body.get();
    return nullptr;
}

void SectionedText::setSection(std::string_view name, const std::vector<SjisString>& lines) {
    // An existing body is overwritten in place, so pointers returned by section stay valid.
    if (KeyedRecord* body = section(name)) {
        body->lines = lines;
        return;
    }
    // Bodies sit behind unique_ptr, so a KeyedRecord pointer survives when sections_ grows.
    sections_.push_back({SjisString(name), std::make_unique<KeyedRecord>(lines)});
}

void SectionedText::loadFromLines(const std::vector<SjisString>& lines) {
    clear();
    KeyedRecord* current = nullptr;
    for (const SjisString& line : lines) {
        // A header needs at least three bytes starting with "["; the last byte is dropped as the
        // closing bracket without being checked. "[]" is treated as an ordinary line.
        if (line.size() > 2 && line[0] == '[') {
            sections_.push_back({line.substr(1, line.size() - 2), std::make_unique<KeyedRecord>()});
            current = sections_.back().body.get();
        } else if (current) {
            // Lines before the first header belong to no section and are dropped.
            current->lines.push_back(line);
        }
    }
}

void SectionedText::saveToLines(std::vector<SjisString>& lines) const {
    // The output list is cleared first, so any earlier contents are lost.
    lines.clear();
    for (const auto& e : sections_) {
        lines.push_back("[" + e.name + "]");
        lines.insert(lines.end(), e.body->lines.begin(), e.body->lines.end());
    }
}

void SectionedText::loadFromFile(const std::string& path) { loadFromLines(readFileLines(path)); }

void SectionedText::saveToFile(const std::string& path) const {
    std::vector<SjisString> lines;
    saveToLines(lines);
    // Written atomically through a temporary file, readable by everyone.
    writeFileLines(path, lines);
}
