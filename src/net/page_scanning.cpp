/*
 * Implements the page scanners declared in the header. The cursor helpers narrow a string_view and
 * copy out only the pieces they return, while the arrival processing (EUC-JP conversion, entity
 * decoding) builds new strings. Every marker lookup in the cursor helpers goes through find, so an
 * empty marker never matches. The script-string readers build on each other: scriptStringEnd
 * locates the closing quote, scriptStringValue decodes entities and then undoes escapes, and
 * takeScriptString and peekScriptString pair these with a cut after the opening quote.
 */
#include "net/page_scanning.h"

#include "base/sjis_text.h"

namespace {

// Second byte of a two-byte Shift-JIS character: 0x40 to 0xFC except 0x7F, so the ASCII quote 0x22
// is never a trail byte.
bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// First occurrence of a non-empty marker; npos for an empty one.
size_t find(std::string_view text, std::string_view marker) {
    // std::string_view::find gives 0 for an empty needle, so without this check an empty marker
    // would match at the start.
    return marker.empty() ? std::string_view::npos : text.find(marker);
}

void appendReplaced(SjisString& out, std::string_view text, std::string_view from,
                    std::string_view to) {
    size_t start = 0;
    // Each search resumes after the previous match, so inserted text is never rescanned: replacing
    // "&amp;" by "&" in "&amp;amp;" gives "&amp;", not "&".
    for (size_t p = text.find(from); p != std::string_view::npos; p = text.find(from, start)) {
        out.append(text.substr(start, p - start));
        out.append(to);
        start = p + from.size();
    }
    out.append(text.substr(start));
}

SjisString replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    SjisString out;
    out.reserve(text.size());
    appendReplaced(out, text, from, to);
    return out;
}

}  // namespace

// Returns p + 1 so that a match at the very start still reads as non-zero: marker "<a" in "<a
// href" gives 1 and leaves " href".
size_t cutAfter(std::string_view marker, std::string_view& text) {
    size_t p = find(text, marker);
    if (p == std::string_view::npos) return 0;
    text.remove_prefix(p + marker.size());
    return p + 1;
}

// Returns "" both when the marker is missing and when it stands at the start; only in the second
// case does `text` move.
SjisString splitAt(std::string_view marker, std::string_view& text) {
    size_t p = find(text, marker);
    if (p == std::string_view::npos) return {};
    SjisString before(text.substr(0, p));
    text.remove_prefix(p + marker.size());
    return before;
}

SjisString takeBetween(std::string_view startMarker, std::string_view endMarker,
                       std::string_view& text) {
    // The start cut's result is ignored: with the start marker missing, the end marker is searched
    // over all of `text`.
    cutAfter(startMarker, text);
    size_t p = find(text, endMarker);
    if (p == std::string_view::npos) return {};
    SjisString between(text.substr(0, p));
    text.remove_prefix(p + endMarker.size());
    return between;
}

SjisString peekBetween(std::string_view startMarker, std::string_view endMarker,
                       std::string_view text) {
    // Unlike takeBetween, a missing start marker gives ""; `text` is a copy here, so the caller's
    // cursor never moves.
    if (cutAfter(startMarker, text) == 0) return {};
    size_t p = find(text, endMarker);
    return SjisString(p == std::string_view::npos ? text : text.substr(0, p));
}

SjisString textBefore(std::string_view marker, std::string_view text) {
    size_t p = find(text, marker);
    return SjisString(p == std::string_view::npos ? text : text.substr(0, p));
}

// The second match is searched after the end of the first, so overlapping occurrences do not
// count: "aa" in "aaa" gives false and the whole text.
bool fromSecondMatch(std::string_view marker, std::string_view text, std::string_view& result) {
    std::string_view rest = text;
    if (cutAfter(marker, rest) != 0) {
        size_t q = find(rest, marker);
        if (q != std::string_view::npos) {
            result = rest.substr(q);
            return true;
        }
    }
    result = text;
    return false;
}

bool fromSecondMatch(std::string_view marker, std::string_view text, SjisString& result) {
    std::string_view view;
    bool found = fromSecondMatch(marker, text, view);
    result.assign(view);
    return found;
}

SjisString joinQuery(const std::vector<SjisString>& items) {
    SjisString out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += '&';
        out += items[i];
    }
    return out;
}

SjisString eucToSjis(std::string_view text) {
    SjisString out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        auto c1 = static_cast<unsigned char>(text[i]);
        // The shifted byte is already the Shift-JIS half-width katakana code, so only the 0x8E
        // prefix is dropped.
        if (c1 == 0x8E && i + 1 < n) {  // single shift: half-width katakana
            out += text[i + 1];
            i += 2;
            continue;
        }
        auto c2 = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 0;
        // A lone high byte (at the end, or before a byte that cannot be a JIS X 0208
        // trail) is copied, so it never swallows the ASCII marker after it.
        if (c1 < 0xA0 || c2 < 0xA0) {
            out += text[i];
            ++i;
            continue;
        }
        // Both bytes lose 0x80 to give JIS row and cell: EUC B0 A1 gives j1 0x30 and j2 0x21, lead
        // (0x31 >> 1) + 0x70 = 0x88, and an even row adds 0x7E for trail 0x9F.
        int j1 = c1 - 0x80;
        int j2 = c2 - 0x80;
        int lead = ((j1 + 1) >> 1) + 0x70;
        // Leads from 0xA0 would collide with single-byte half-width katakana, so they move up by
        // 0x40: j1 0x5F gives 0xA0 + 0x40 = 0xE0.
        if (lead > 0x9F) lead += 0x40;
        // An odd row uses the lower trail range and skips 0x7F: j2 0x5F gives 0x7E, j2 0x60 gives
        // 0x80.
        int trail = (j1 & 1) ? (j2 < 0x60 ? j2 + 0x1F : j2 + 0x20) : j2 + 0x7E;
        out += static_cast<char>(lead);
        out += static_cast<char>(trail);
        i += 2;
    }
    return out;
}

SjisString decodeBasicEntities(std::string_view text) {
    // Three passes in this order: "&amp;" last, so an escaped entity stays escaped.
    SjisString lt = replaceAll(text, "&lt;", "<");
    SjisString gt = replaceAll(lt, "&gt;", ">");
    return replaceAll(gt, "&amp;", "&");
}

SjisString escapeScriptString(std::string_view text) {
    SjisString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A two-byte character is copied whole, so a trail byte equal to a backslash (0x5C) is
        // never escaped; a lead byte at the very end is handled as one byte.
        if (isLeadByte(text.substr(i)) && i + 1 < text.size()) {
            out += text[i];
            out += text[++i];
            continue;
        }
        switch (text[i]) {
            case '\\':
            case '"':
            case '\'':
                out += '\\';
                out += text[i];
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += text[i];
        }
    }
    return out;
}

SjisString unescapeScriptString(std::string_view text) {
    SjisString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (isLeadByte(text.substr(i)) && i + 1 < text.size()) {
            out += text[i];
            out += text[++i];
            continue;
        }
        // A backslash that ends the text has nothing to undo and is kept as is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        // After a backslash a two-byte character is taken whole, so its trail byte is not read as
        // another escape; any other escaped byte stands for itself.
        const char c = text[++i];
        if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == 't')
            out += '\t';
        else if (isLeadByte(text.substr(i)) && i + 1 < text.size())
            out += text.substr(i++, 2);
        else
            out += c;
    }
    return out;
}

size_t scriptStringEnd(std::string_view text) {
    // Skips the byte after each backslash and each trail after a valid lead: in a\"b" the first
    // quote is escaped and the result is 4.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') return i;
        // A quote never trails a lead byte: the string ends there even after a stray lead.
        if (text[i] == '\\' || (isLeadByte(text.substr(i)) && i + 1 < text.size() &&
                                 isTrailByte(static_cast<unsigned char>(text[i + 1]))))
            ++i;
    }
    return std::string_view::npos;
}

SjisString scriptStringValue(std::string_view raw) {
    return unescapeScriptString(decodeBasicEntities(raw));
}

SjisString takeScriptString(std::string_view& text) {
    std::string_view rest = text;
    // Works on a copy, so `text` moves only when both quotes are found, and then continues just
    // past the closing quote.
    if (cutAfter("\"", rest) == 0) return {};
    const size_t end = scriptStringEnd(rest);
    if (end == std::string_view::npos) return {};
    text = rest.substr(end + 1);
    return scriptStringValue(rest.substr(0, end));
}

SjisString peekScriptString(std::string_view prefix, std::string_view text) {
    if (cutAfter(prefix, text) == 0) return {};
    // With no closing quote scriptStringEnd gives npos, and substr then keeps everything after the
    // prefix.
    return scriptStringValue(text.substr(0, scriptStringEnd(text)));
}
