#include "base/keyed_record.h"

#include <climits>

#include "base/files.h"

namespace {

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Replaces every occurrence of `from` by `to`, scanning left to right.
void ReplaceAll(SjisString& s, std::string_view from, std::string_view to) {
    if (s.find(from) == SjisString::npos) return;
    SjisString out;
    out.reserve(s.size() + 8);
    size_t pos = 0;
    for (;;) {
        size_t hit = s.find(from, pos);
        if (hit == SjisString::npos) break;
        out.append(s, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(s, pos, SjisString::npos);
    s.swap(out);
}

}  // namespace

bool SameTextNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsLead(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

bool ParseInt(std::string_view text, int& out) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    if (i >= text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (neg) v = -v;
    if (v > INT_MAX || v < INT_MIN) return false;
    out = static_cast<int>(v);
    return true;
}

std::string_view TStringListEx::KeyOf(std::string_view line) {
    size_t eq = line.find('=');
    return eq == std::string_view::npos ? line : line.substr(0, eq);
}

std::string_view TStringListEx::ValueOf(std::string_view line) {
    size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

int TStringListEx::IndexOfKey(std::string_view key) const {
    for (size_t i = 0; i < Lines.size(); ++i) {
        std::string_view line = Lines[i];
        size_t eq = line.find('=');
        if (eq != std::string_view::npos && SameTextNoCase(line.substr(0, eq), key))
            return static_cast<int>(i);
    }
    return -1;
}

SjisString TStringListEx::ReadString(std::string_view key, const SjisString& def) const {
    int i = IndexOfKey(key);
    if (i < 0) return def;
    std::string_view v = ValueOf(Lines[static_cast<size_t>(i)]);
    return v.empty() ? def : SjisString(v);
}

int TStringListEx::ReadInteger(std::string_view key, int def) const {
    int i = IndexOfKey(key);
    if (i < 0) return def;
    int v;
    return ParseInt(ValueOf(Lines[static_cast<size_t>(i)]), v) ? v : def;
}

unsigned char TStringListEx::ReadFlag(std::string_view key, unsigned char def) const {
    return static_cast<unsigned char>(ReadInteger(key, def));
}

DateTime TStringListEx::ReadDateTime(std::string_view key, const DateTime& def) const {
    int i = IndexOfKey(key);
    if (i < 0) return def;
    std::string_view v = ValueOf(Lines[static_cast<size_t>(i)]);
    while (!v.empty() && static_cast<unsigned char>(v.front()) <= ' ') v.remove_prefix(1);
    while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
    return v.empty() ? def : ParseShortDateTime(v);
}

int TStringListEx::ReadIndex(std::string_view key, const std::vector<SjisString>& codes,
                             int def) const {
    int i = IndexOfKey(key);
    if (i < 0) return def;
    std::string_view v = ValueOf(Lines[static_cast<size_t>(i)]);
    for (size_t c = 0; c < codes.size(); ++c)
        if (codes[c] == v) return static_cast<int>(c);
    return def;
}

void TStringListEx::WriteString(std::string_view key, const SjisString& value) {
    int i = IndexOfKey(key);
    if (value.empty()) {
        if (i >= 0) Remove(i);
        return;
    }
    if (i >= 0) {
        SjisString& line = Lines[static_cast<size_t>(i)];
        line.resize(line.find('=') + 1);
        line += value;
    } else {
        SjisString line(key);
        line += '=';
        line += value;
        Lines.push_back(std::move(line));
    }
}

void TStringListEx::WriteInteger(std::string_view key, int value) {
    WriteString(key, std::to_string(value));
}

void TStringListEx::WriteFlag(std::string_view key, unsigned char value) {
    WriteString(key, std::to_string(value));
}

void TStringListEx::WriteDateTime(std::string_view key, const DateTime& value) {
    WriteString(key, FormatShortDateTime(value));
}

SjisString TStringListEx::EncodeField(std::string_view text) {
    SjisString s(text);
    ReplaceAll(s, "&", "&a");
    ReplaceAll(s, ",", "&c");
    ReplaceAll(s, "\r\n", "&d");
    return s;
}

SjisString TStringListEx::DecodeField(std::string_view text) {
    SjisString s(text);
    ReplaceAll(s, "&d", "\r\n");
    ReplaceAll(s, "&c", ",");
    ReplaceAll(s, "&a", "&");
    return s;
}

SjisString TStringListEx::JoinFields() const {
    SjisString out;
    for (size_t i = 0; i < Lines.size(); ++i) {
        if (i) out += ',';
        out += EncodeField(Lines[i]);
    }
    return out;
}

void TStringListEx::SplitFields(std::string_view text) {
    Lines.clear();
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            Lines.push_back(DecodeField(text.substr(start)));
            return;
        }
        Lines.push_back(DecodeField(text.substr(start, comma - start)));
        start = comma + 1;
    }
}

int TStringListEx::TakeFirstInteger() {
    if (Lines.empty()) return -1;
    int v;
    if (!ParseInt(Lines.front(), v)) v = -1;
    Lines.erase(Lines.begin());
    return v;
}

SjisString TStringListEx::TakeFirstString() {
    if (Lines.empty()) return {};
    SjisString v = DecodeField(Lines.front());
    Lines.erase(Lines.begin());
    return v;
}

void TStringListEx::AddInteger(int value) { Lines.push_back(std::to_string(value)); }

TStringListEx* TStringListKey::Section(std::string_view name) {
    for (auto& e : sections_)
        if (SameTextNoCase(e.Name, name)) return e.Body.get();
    return nullptr;
}

const TStringListEx* TStringListKey::Section(std::string_view name) const {
    for (const auto& e : sections_)
        if (SameTextNoCase(e.Name, name)) return e.Body.get();
    return nullptr;
}

void TStringListKey::SetSection(std::string_view name, const std::vector<SjisString>& lines) {
    if (TStringListEx* body = Section(name)) {
        body->Lines = lines;
        return;
    }
    sections_.push_back({SjisString(name), std::make_unique<TStringListEx>(lines)});
}

void TStringListKey::LoadFromLines(const std::vector<SjisString>& lines) {
    Clear();
    TStringListEx* current = nullptr;
    for (const SjisString& line : lines) {
        if (line.size() > 2 && line[0] == '[') {
            sections_.push_back({line.substr(1, line.size() - 2), std::make_unique<TStringListEx>()});
            current = sections_.back().Body.get();
        } else if (current) {
            current->Lines.push_back(line);
        }
    }
}

void TStringListKey::SaveToLines(std::vector<SjisString>& lines) const {
    lines.clear();
    for (const auto& e : sections_) {
        lines.push_back("[" + e.Name + "]");
        lines.insert(lines.end(), e.Body->Lines.begin(), e.Body->Lines.end());
    }
}

void TStringListKey::LoadFromFile(const std::string& path) { LoadFromLines(ReadFileLines(path)); }

void TStringListKey::SaveToFile(const std::string& path) const {
    std::vector<SjisString> lines;
    SaveToLines(lines);
    WriteFileLines(path, lines);
}
