#include "base/sjis_text.h"

#include <algorithm>
#include <climits>

namespace {

bool isLead(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0; }

// The lead bytes CP932 really defines; the keyword search steps by these.
bool isCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Byte length of the character starting at `i`.
size_t charSize(std::string_view text, size_t i) {
    return isLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Value of a digit character, or -1.
int digitValue(std::string_view ch) {
    if (ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9') return ch[0] - '0';
    if (ch.size() == 2 && static_cast<unsigned char>(ch[0]) == 0x82) {
        auto trail = static_cast<unsigned char>(ch[1]);
        if (trail >= 0x4F && trail <= 0x58) return trail - 0x4F;  // "０".."９"
    }
    return -1;
}

// The characters of `text` as views, in order.
std::vector<std::string_view> splitChars(std::string_view text) {
    std::vector<std::string_view> chars;
    for (size_t i = 0; i < text.size();) {
        size_t n = charSize(text, i);
        chars.push_back(text.substr(i, n));
        i += n;
    }
    return chars;
}

bool isBlank(std::string_view ch) {
    return ch == " " || (ch.size() == 2 && static_cast<unsigned char>(ch[0]) == 0x81 &&
                         static_cast<unsigned char>(ch[1]) == 0x40);  // "　"
}

bool isSeparator(std::string_view ch) {
    if (ch.size() == 1) return ch == "(" || ch == ")" || ch == "#" || ch == ",";
    if (static_cast<unsigned char>(ch[0]) != 0x81) return false;
    auto trail = static_cast<unsigned char>(ch[1]);
    return trail == 0x94 || trail == 0xF2;  // "＃", "♯"
}

}  // namespace

bool isLeadByte(std::string_view text) {
    return !text.empty() && isLead(static_cast<unsigned char>(text[0]));
}

int charLength(std::string_view text) {
    int count = 0;
    for (size_t i = 0; i < text.size(); i += charSize(text, i)) ++count;
    return count;
}

SjisString charCopy(std::string_view text, int first, int count) {
    if (first < 1) first = 1;
    if (count <= 0) return {};
    size_t i = 0;
    for (int c = 1; c < first && i < text.size(); ++c) i += charSize(text, i);
    size_t begin = i;
    for (int c = 0; c < count && i < text.size(); ++c) i += charSize(text, i);
    return SjisString(text.substr(begin, i - begin));
}

bool isDigitChar(std::string_view ch) { return digitValue(ch) >= 0; }

int extractNumber(std::string_view text, int def) {
    long long value = 0;
    bool any = false;
    for (size_t i = 0; i < text.size();) {
        size_t n = charSize(text, i);
        int digit = digitValue(text.substr(i, n));
        if (digit >= 0) {
            any = true;
            value = value * 10 + digit;
            if (value > INT_MAX) value = INT_MAX;
        }
        i += n;
    }
    return any ? static_cast<int>(value) : def;
}

SjisString trimBlanks(std::string_view text) {
    std::vector<std::string_view> chars = splitChars(text);
    size_t first = 0;
    while (first < chars.size() && isBlank(chars[first])) ++first;
    if (first == chars.size()) return SjisString(text);
    size_t last = chars.size();
    while (last > first && isBlank(chars[last - 1])) --last;
    size_t begin = static_cast<size_t>(chars[first].data() - text.data());
    size_t end = static_cast<size_t>(chars[last - 1].data() - text.data()) + chars[last - 1].size();
    return SjisString(text.substr(begin, end - begin));
}

bool isOneOf(std::string_view text, const std::vector<SjisString>& list) {
    for (const SjisString& item : list)
        if (item == text) return true;
    return false;
}

size_t findChars(std::string_view text, std::string_view marker, size_t from) {
    if (marker.empty()) return std::string_view::npos;
    // Walk character starts only, so a marker never matches from a trail byte.
    size_t i = 0;
    while (i < from && i < text.size()) i += charSize(text, i);
    for (; i + marker.size() <= text.size(); i += charSize(text, i))
        if (text.compare(i, marker.size(), marker) == 0) return i;
    return std::string_view::npos;
}

bool findBetweenAny(std::string_view text, const std::vector<SjisString>& startMarkers,
                    const std::vector<SjisString>& endMarkers, SjisString& between,
                    SjisString& rest) {
    size_t after = std::string_view::npos;
    for (const SjisString& marker : startMarkers) {
        size_t p = findChars(text, marker);
        if (p != std::string_view::npos) {
            after = p + marker.size();
            break;
        }
    }
    if (after == std::string_view::npos) return false;
    std::string_view tail = text.substr(after);
    for (const SjisString& marker : endMarkers) {
        size_t p = findChars(tail, marker);
        if (p != std::string_view::npos) {
            between.assign(tail.substr(0, p));
            rest.assign(tail.substr(p + marker.size()));
            return true;
        }
    }
    return false;
}

void splitTrailingNumbers(std::string_view title, std::vector<SjisString>& out) {
    // Read from the end; pieces are kept as views and joined once, so that a long title
    // costs no more than its length.
    out.clear();
    // A Shift-JIS text can only be cut into characters from its start: mark where each
    // one starts (a bit a byte, where a list of the characters took sixteen bytes each).
    std::vector<bool> starts(title.size(), false);
    for (size_t i = 0; i < title.size(); i += charSize(title, i)) starts[i] = true;
    std::vector<std::string_view> numbers;  // last first
    std::vector<std::string_view> kept;     // the title's characters after `head`, last first
    size_t head = 0;                        // title[0, head) is kept whole
    size_t digitsBegin = 0;
    size_t digitsEnd = 0;  // the number being read is title[digitsBegin, digitsEnd)
    bool numbersSeen = false;
    for (size_t end = title.size(); end > 0;) {
        size_t at = end - 1;
        while (!starts[at]) --at;
        const std::string_view ch = title.substr(at, end - at);
        end = at;
        if (isSeparator(ch)) {
            if (digitsEnd > digitsBegin) {
                numbers.push_back(title.substr(digitsBegin, digitsEnd - digitsBegin));
                digitsBegin = digitsEnd = 0;
                kept.clear();
                numbersSeen = true;
            }
        } else if (isDigitChar(ch)) {
            if (digitsEnd == digitsBegin) digitsEnd = at + ch.size();
            digitsBegin = at;
            kept.push_back(ch);
            numbersSeen = true;
        } else if (numbersSeen) {
            head = at + ch.size();  // the numbers are over: the rest is the title
            break;
        } else {
            kept.push_back(ch);
        }
    }
    SjisString text(title.substr(0, head));
    for (size_t k = kept.size(); k-- > 0;) text.append(kept[k]);
    out.reserve(numbers.size() + 1);
    if (!text.empty()) out.push_back(std::move(text));
    for (size_t k = numbers.size(); k-- > 0;) out.emplace_back(numbers[k]);
}

std::string urlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    bool forced = false;  // the byte after a Shift-JIS lead byte is always encoded
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (isAsciiAlnum(c) && !forced) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
        forced = !forced && isLead(c);
    }
    return out;
}

bool sjisContains(std::string_view text, std::string_view needle) {
    if (needle.empty()) return true;
    size_t boundary = 0;  // a character boundary at or after the last examined position
    for (size_t hit = text.find(needle); hit != std::string_view::npos;
         hit = text.find(needle, hit + 1)) {
        while (boundary < hit)
            boundary += isCp932Lead(static_cast<unsigned char>(text[boundary])) ? 2 : 1;
        if (boundary == hit) return true;
    }
    return false;
}
