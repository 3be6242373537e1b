/*
 * Simulates a networked recorder's web interface for reservations. It serves a frame page, a
 * reservation list page and a detail form, takes form posts that add, replace or delete
 * reservations, and keeps the state in a tab-separated text file. Two families, Frame and Script,
 * differ in URL layout and markup. Every request goes through handle(), which logs it under
 * mutex_, may drop it, then dispatches in serve(). A fresh page number is drawn on each start, and
 * URLs carrying any other number get 404. The selection set by the info pages is what a later
 * entry.htm or delete.htm acts on.
 */
#include "sim/recorder_sim.h"

#include <cstdio>
#include <random>
#include <stdexcept>

#include "base/files.h"
#include "base/keyed_record.h"
#include "net/page_scanning.h"
#include "sim/sim_text.h"

namespace {

// Returned by host(); it has no port, so clients pair it with the server's port.
const SjisString kHost = "http://127.0.0.1";
// First line of every state file; parseRecorderState throws unless the text starts with exactly
// this line.
const char* const kStateHeader = "TavimoraRecorderState=1";

// --- small text helpers ---------------------------------------------------

SjisString decimal(int value) { return std::to_string(value); }

// "%02d" sets a minimum width, so 7 gives "07" while 123 stays "123"; 16 bytes hold any int.
SjisString two(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// Any text parseInt rejects yields the fallback, e.g. an empty NextRdNo value with fallback 1
// gives 1.
int toInt(std::string_view text, int fallback = 0) {
    int value = 0;
    return parseInt(text, value) ? value : fallback;
}

// A script string literal's contents (then HTML-encoded like everything else).
SjisString js(std::string_view text) { return escapeHtml(escapeScriptString(text)); }

// Drops only ASCII space bytes, so a channel text "BS 1" is shown as "BS1" on the list page.
SjisString withoutSpaces(std::string_view text) {
    SjisString out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// Linear search that returns the first exact match, so duplicated codes always resolve to their
// earliest position.
int position(const std::vector<SjisString>& codes, std::string_view code, int fallback = 0) {
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return static_cast<int>(i);
    return fallback;
}

// Same search as position() but over option values; option texts are never compared.
int optionPosition(const std::vector<RecorderOption>& options, std::string_view value,
                   int fallback = 0) {
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].value == value) return static_cast<int>(i);
    return fallback;
}

// An index outside the table falls back to entry 0, so an unknown code shows the first name; an
// empty table makes at() throw.
const SjisString& nameAt(const std::vector<SjisString>& table, int i) {
    return table.at(i >= 0 && static_cast<size_t>(i) < table.size() ? static_cast<size_t>(i) : 0);
}

// Returns -1 for any non-hex character, which percentDecode uses to leave malformed escapes alone.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes "%" plus two hex digits into one byte; "%4" at the end or "%zz" is copied literally.
// Form bodies pass plusIsSpace=true, so "a%2Bb+c" becomes "a+b c"; state-file values pass false
// and keep "+".
SjisString percentDecode(std::string_view text, bool plusIsSpace) {
    SjisString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// State file values: "%", TAB, CR and LF escaped.
SjisString fileEscape(std::string_view text) {
    SjisString out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '\t')
            out += "%09";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

// Splits first and decodes each part after, so an escaped "%09" inside a value never splits it.
// There is always at least one part: "a\t" gives "a" and "".
std::vector<SjisString> splitTabs(std::string_view text) {
    std::vector<SjisString> parts;
    size_t start = 0;
    for (;;) {
        const size_t tab = text.find('\t', start);
        parts.push_back(percentDecode(text.substr(start, tab - start), false));
        // With no tab left, substr(start, npos - start) took the rest of the text, so the last
        // part is already pushed.
        if (tab == std::string_view::npos) return parts;
        start = tab + 1;
    }
}

// Converts each UTF-8 literal through J so built-in tables hold the same encoding as page text.
std::vector<SjisString> toSjisList(std::initializer_list<const char*> utf8) {
    std::vector<SjisString> v;
    for (const char* s : utf8) v.push_back(J(s));
    return v;
}

// Both the value and the text of each pair go through J.
std::vector<RecorderOption> options(
    std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<RecorderOption> v;
    for (const auto& [value, text] : list) v.push_back({J(value), J(text)});
    return v;
}

// The list page's text of each repeat mode, by the mode's position in repeatCodes().
const std::vector<SjisString>& listModeTexts() {
    // Built once on first use; entry 0 is empty and is never shown, because listDateText only maps
    // positions above 0.
    static const std::vector<SjisString> texts =
        toSjisList({"", "毎日曜日", "毎月曜日", "毎火曜日", "毎水曜日", "毎木曜日", "毎金曜日",
                    "毎土曜日", "毎日", "毎月～木", "毎月～金", "毎月～土"});
    return texts;
}

// A date equal to a repeat code after position 0 is shown as that mode's text. Any other date, and
// an empty one, is shown unchanged.
SjisString listDateText(const SjisString& date) {
    const int mode = position(repeatCodes(), date, 0);
    return mode > 0 && !date.empty() ? listModeTexts()[static_cast<size_t>(mode)] : date;
}

// The script-page recorders' own rate list (the "vrate_current" positions) with the form
// code of each: SP, LP, A1, A2, DL, MN1.0, MN1.4, MN2.0 .. MN9.2, MN9.2, ｼﾞｬｽﾄ.
const std::vector<SjisString>& scriptRateCodes() {
    // Seven fixed codes, then 2000 to 9200 in steps of 200 (37 codes), then "9200" again and
    // "9201", 46 in all. position() stops at the first "9200", so a stored "9200" always maps to
    // the loop's entry and never to the duplicate.
    static const std::vector<SjisString> codes = [] {
        std::vector<SjisString> v = {"1", "2", "4", "5", "7", "1000", "1400"};
        for (int code = 2000; code <= 9200; code += 200) v.push_back(decimal(code));
        v.push_back("9200");
        v.push_back("9201");
        return v;
    }();
    return codes;
}

// The channel array (index into channelLists) of each broadcast medium position.
int mediumList(int medium) {
    // Medium positions 0 to 3 map to channelLists 0, 2, 3 and 4; list 1 is never reached this way,
    // and every other position gives -1.
    constexpr int lists[] = {0, 2, 3, 4};  // uva, uvd, bsd, csd
    return medium >= 0 && medium < 4 ? lists[medium] : -1;
}

// Names of the channel lists by index, used as the "<name>_ch" prefixes of the script page's
// arrays.
constexpr const char* kListNames[5] = {"uva", "bsa", "uvd", "bsd", "csd"};

// Every generated page is sent with status 200 and a Shift_JIS content type.
HttpResponse makePage(SjisString body) {
    return HttpResponse{.status = 200,
                        .headers = {{"Content-Type", "text/html; charset=Shift_JIS"}},
                        .body = std::move(body)};
}

// Used for unknown paths, stale page numbers and failed selections alike, so clients cannot tell
// these cases apart.
HttpResponse notFound() {
    return HttpResponse{
        .status = 404, .headers = {{"Content-Type", "text/plain"}}, .body = "Not Found"};
}

// Title and text go in unescaped, because callers pass markup such as links; they must escape any
// user data themselves.
SjisString simplePage(std::string_view title, std::string_view text) {
    return "<html>\r\n<head><title>" + SjisString(title) + "</title></head>\r\n<body>" +
           SjisString(text) + "</body>\r\n</html>\r\n";
}

// --- page parts -------------------------------------------------------------

struct SelectLayout {
    // Written into the tag unescaped, in either style.
    const char* name;
    // Only the lower-case style reads this; the upper-case style never quotes the name.
    bool quotedName;
    bool upper;  // second selection style: upper-case tags, unquoted values
};

// codes and names are parallel; a names table shorter than codes makes at() throw. An option is
// marked selected only when its code equals chosen exactly, and codes go out unescaped while names
// are escaped.
SjisString selectElement(const SelectLayout& layout, const std::vector<SjisString>& codes,
                         const std::vector<SjisString>& names, const SjisString& chosen) {
    SjisString p;
    if (layout.upper) {
        p += "<SELECT name=" + SjisString(layout.name) + ">\r\n";
        for (size_t i = 0; i < codes.size(); ++i)
            p += "<OPTION value=" + codes[i] + (codes[i] == chosen ? " selected" : "") + ">" +
                 escapeHtml(names.at(i)) + "</OPTION>\r\n";
        return p + "</SELECT>\r\n";
    }
    p += layout.quotedName ? "<select name=\"" + SjisString(layout.name) + "\">\r\n"
                           : "<select name=" + SjisString(layout.name) + ">\r\n";
    for (size_t i = 0; i < codes.size(); ++i)
        p += "<option value=\"" + codes[i] + "\"" + (codes[i] == chosen ? " selected" : "") + ">" +
             escapeHtml(names.at(i)) + "</option>\r\n";
    return p + "</select>\r\n";
}

// Gives one element per line after a leading CRLF, with no trailing comma: {"a","b"} gives CRLF,
// TAB "a", CRLF, TAB "b", CRLF.
SjisString valueArray(const std::vector<SjisString>& values) {
    SjisString p = "\r\n";
    for (size_t i = 0; i < values.size(); ++i)
        p += "\t\"" + js(values[i]) + "\"" + (i + 1 < values.size() ? "," : "") + "\r\n";
    return p;
}

// Single-line form of valueArray: {"a","b"} gives "a","b", and an empty list gives nothing.
SjisString textArray(const std::vector<SjisString>& texts) {
    SjisString p;
    for (size_t i = 0; i < texts.size(); ++i) p += (i ? ",\"" : "\"") + js(texts[i]) + "\"";
    return p;
}

// Splits the options into parallel text and value arrays and appends them as two script variables
// named after name.
void arrayPair(SjisString& p, const SjisString& name, const std::vector<RecorderOption>& options) {
    std::vector<SjisString> values, texts;
    for (const RecorderOption& o : options) {
        values.push_back(o.value);
        texts.push_back(o.text);
    }
    // The text arrays pad their names to the value arrays' width, as the recorder does.
    p += "var " + name + "_text    = new Array(" + textArray(texts) + ");\r\n";
    p += "var " + name + "_value   = new Array(" + valueArray(values) + ");\r\n";
}

}  // namespace

// --- reservations, state ----------------------------------------------------

SjisString RecorderReservation::field(std::string_view key) const {
    // First match wins; a missing key returns an empty string just as an empty value does, so use
    // hasField to tell the two apart.
    for (const auto& [k, v] : fields)
        if (k == key) return v;
    return {};
}

// Needed wherever a missing field must take a default rather than an empty value.
bool RecorderReservation::hasField(std::string_view key) const {
    for (const auto& field : fields)
        if (field.first == key) return true;
    return false;
}

// Replaces the first occurrence in place, which keeps the field order that the state file and form
// posts preserve; a new key is appended at the end.
void RecorderReservation::setField(std::string_view key, SjisString value) {
    for (auto& [k, v] : fields) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    fields.emplace_back(SjisString(key), std::move(value));
}

// Genre values are their positions as decimal text ("0", "1", ...), which lets detail pages fall
// back to a genre's numeric value. Priorities are three values, which parseRecorderState
// overwrites by position.
RecorderState defaultRecorderState() {
    RecorderState s;
    s.folders = options(
        {{"ルート", "ルート"}, {"ドラマ", "ドラマ"}, {"映画", "映画"}, {"アニメ", "アニメ"}});
    for (size_t i = 0; i < recorderGenreNames().size(); ++i)
        s.genres.push_back({decimal(static_cast<int>(i)), recorderGenreNames()[i]});
    s.channels = options({{"1", "NHK総合"},
                          {"3", "NHK教育"},
                          {"4", "日本テレビ"},
                          {"6", "TBS"},
                          {"8", "フジテレビ"},
                          {"10", "テレビ朝日"},
                          {"12", "テレビ東京"},
                          {"101", "BS 1"},
                          {"SP100", "スカパー 100"}});
    s.media = options({{"1", "地上アナログ"},
                       {"2", "地上デジタル"},
                       {"3", "BSデジタル"},
                       {"4", "110度CS"},
                       {"5", "外部入力L1"},
                       {"6", "外部入力L2"},
                       {"7", "外部入力L3"}});
    s.channelLists[0] =
        options({{"1", "NHK総合"}, {"3", "NHK教育"}, {"4", "日本テレビ"}, {"6", "TBS"}});
    s.channelLists[1] = options({{"5", "BS-hi"}, {"7", "BS2"}});
    s.channelLists[2] = options({{"011", "NHK総合D"}, {"021", "NHK教育D"}, {"041", "日テレD"}});
    s.channelLists[3] = options({{"101", "BS1"},
                                 {"102", "BS2"},
                                 {"103", "BShi"},
                                 {"141", "BS日テレ"},
                                 {"151", "BS朝日"},
                                 {"161", "BS-TBS"}});
    s.channelLists[4] = options({{"333", "CS333"}, {"055", "ショップ"}});
    s.priorities = {"2", "1", "0"};
    return s;
}

// Builds the field list a recorder of the given family would post, in that family's order; fields
// is a vector, so this order also reaches the state file. The folder defaults to the first folder
// option's value.
RecorderReservation seedReservation(RecorderFamily family, const RecorderState& options,
                                    const RecorderSeed& seed) {
    RecorderReservation r;
    auto add = [&r](const char* key, SjisString value) {
        r.fields.emplace_back(key, std::move(value));
    };
    const SjisString folder = options.folders.empty() ? J("ルート") : options.folders[0].value;
    add("Decode", "S");
    add("bExec", seed.exec ? "ON" : "OFF");
    // Frame recorders store enc_type as encoder + 1, while script recorders store encoder
    // unchanged.
    if (family == RecorderFamily::Frame) {
        add("title_name", seed.title);
        add("genre", seed.genre);
        add("channel", seed.channel);
        add("date", seed.date);
        add("start_hour", decimal(seed.startHour));
        add("start_minute", decimal(seed.startMinute));
        add("enc_type", decimal(seed.encoder + 1));
        add("end_hour", decimal(seed.endHour));
        add("end_minute", decimal(seed.endMinute));
        add("disc", "0");
        add("vrate", "1");
        add("amode", "1");
        add("gcode_name", "");
        add("dvdr", "1");
        add("aspect", "1");
        add("bVPerform", "0");
        add("bAutoChapter", "0");
        add("bAudioAutoChapter", "0");
        add("folder", folder);
        add("bDvdAutoChapter", "0");
        add("lVoice", "1");
        add("detail", seed.detail);
    } else {
        // A negative medium is clamped to 0, and a position past the media list leaves broadcast
        // empty, which the pages then treat as an unknown medium.
        const size_t medium = static_cast<size_t>(std::max(seed.medium, 0));
        const SjisString broadcast =
            medium < options.media.size() ? options.media[medium].value : "";
        add("start_form", "");
        add("title_name", seed.title);
        add("detail", seed.detail);
        add("genre", seed.genre);
        add("enc_type", decimal(seed.encoder));
        add("broadcast", broadcast);
        add("channel_list", decimal(seed.listPosition));
        // Takes the first priority, so priorities must not be empty here.
        add("rec_priority", options.priorities[0]);
        // The repeat flag is "1" only when the date equals a repeat code after position 0.
        add("maiyoubi_type", position(repeatCodes(), seed.date, 0) > 0 ? "1" : "0");
        add("date", seed.date);
        add("start_hour", decimal(seed.startHour));
        add("start_minute", decimal(seed.startMinute));
        add("end_hour", decimal(seed.endHour));
        add("end_minute", decimal(seed.endMinute));
        add("disc", "0");
        add("folder", folder);
        add("vrate", "1");
        add("amode", "1");
        add("sport_ext", "0");
        add("title_link", "0");
        add("auto_delete", "0");
        add("dvdr", "1");
        add("lVoice", "1");
        add("aspect", "1");
        add("bVPerform", "0");
        add("bAutoChapter", "0");
    }
    // end_form closes the field list in both families.
    add("end_form", "0");
    return r;
}

// Takes nextRecorderNumber and then increments it, so seeded reservations get consecutive numbers.
void addSeededReservation(RecorderFamily family, RecorderState& state, const RecorderSeed& seed) {
    RecorderReservation r = seedReservation(family, state, seed);
    r.recorderNumber = state.nextRecorderNumber++;
    state.reservations.push_back(std::move(r));
}

// Three sample reservations: one with the literal date "11", one today and one tomorrow, the last
// running from 23:30 to 1:30 past midnight. Each is numbered by addSeededReservation in array
// order.
RecorderState demoRecorderState(RecorderFamily family, const DateTime& today) {
    RecorderState s = defaultRecorderState();
    auto date = [](const DateTime& d) {
        static const std::vector<SjisString> weekdays =
            toSjisList({"日", "月", "火", "水", "木", "金", "土"});
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d(", d.year, d.month, d.day);
        // Gives "YYYY/MM/DD(" plus a weekday and ")"; dayOfWeek() must lie in 1..7, with 1 picking
        // the table's first entry, or at() throws.
        return SjisString(buffer) + weekdays.at(static_cast<size_t>(d.dayOfWeek() - 1)) + ")";
    };
    const RecorderSeed seeds[] = {
        {.title = J("ニュース７"),
         .channel = "1",
         .medium = 0,
         .listPosition = 0,
         .date = "11",
         .startHour = 19,
         .startMinute = 0,
         .endHour = 19,
         .endMinute = 30},
        {.title = J("連続ドラマ"),
         .channel = "4",
         .medium = 1,
         .listPosition = 2,
         .date = date(today),
         .startHour = 21,
         .startMinute = 0,
         .endHour = 21,
         .endMinute = 54,
         .detail = J("第５話")},
        {.title = J("深夜映画"),
         .channel = "6",
         .medium = 2,
         .listPosition = 4,
         .date = date(today.addDays(1)),
         .startHour = 23,
         .startMinute = 30,
         .endHour = 1,
         .endMinute = 30,
         .genre = "0"},
    };
    for (const RecorderSeed& seed : seeds) addSeededReservation(family, s, seed);
    return s;
}

// Writes key=value lines after the header. Option lines hold escaped value TAB escaped text,
// channel lists add a 1-based list tag, and each Reservation line is followed by its Field lines.
// That order is required, because the parser attaches each Field to the latest Reservation. Keys
// are written raw, and the parser splits at the first "=", so "=" inside values survives.
SjisString formatRecorderState(const RecorderState& state) {
    SjisString out = SjisString(kStateHeader) + "\n";
    auto line = [&out](std::string_view key, std::string_view value) {
        out += SjisString(key) + "=" + SjisString(value) + "\n";
    };
    auto options = [&](const char* key, const std::vector<RecorderOption>& list) {
        for (const RecorderOption& o : list)
            line(key, fileEscape(o.value) + "\t" + fileEscape(o.text));
    };
    line("PageNo", decimal(state.pageNo));
    line("NextRdNo", decimal(state.nextRecorderNumber));
    options("Folder", state.folders);
    options("Genre", state.genres);
    options("Channel", state.channels);
    options("Media", state.media);
    for (size_t i = 0; i < state.channelLists.size(); ++i)
        for (const RecorderOption& o : state.channelLists[i])
            line("ChannelList", decimal(static_cast<int>(i) + 1) + "\t" + fileEscape(o.value) +
                                    "\t" + fileEscape(o.text));
    for (const SjisString& p : state.priorities) line("Priority", fileEscape(p));
    for (const RecorderReservation& r : state.reservations) {
        line("Reservation", decimal(r.recorderNumber));
        for (const auto& [key, value] : r.fields)
            line("Field", fileEscape(key) + "\t" + fileEscape(value));
    }
    return out;
}

// Starts from the defaults. Each option kind is cleared on its first line and rebuilt from the
// file, so a file without Genre lines keeps the default genres. Lines without "=" and unknown keys
// are skipped.
RecorderState parseRecorderState(std::string_view text) {
    const std::vector<SjisString> lines = splitLines(text);
    if (lines.empty() || lines.front() != kStateHeader)
        throw std::runtime_error("not a recorder state file (the first line must be \"" +
                                 std::string(kStateHeader) + "\")");
    RecorderState s = defaultRecorderState();
    bool seenFolder = false, seenGenre = false, seenChannel = false, seenMedia = false;
    bool seenLists = false;
    int priorities = 0;
    auto option = [](std::vector<RecorderOption>& list, bool& seen, std::string_view value) {
        // The first line of a kind drops the defaults and later lines append; resize(2) pads a
        // missing text with an empty string.
        if (!seen) list.clear();
        seen = true;
        std::vector<SjisString> parts = splitTabs(value);
        parts.resize(2);
        list.push_back({parts[0], parts[1]});
    };
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (key == "PageNo") {
            s.pageNo = toInt(value);
        } else if (key == "NextRdNo") {
            s.nextRecorderNumber = toInt(value, 1);
        } else if (key == "Folder") {
            option(s.folders, seenFolder, value);
        } else if (key == "Genre") {
            option(s.genres, seenGenre, value);
        } else if (key == "Channel") {
            option(s.channels, seenChannel, value);
        } else if (key == "Media") {
            option(s.media, seenMedia, value);
        } else if (key == "ChannelList") {
            // Any ChannelList line clears all five lists, even one whose tag is out of range and
            // therefore dropped.
            if (!seenLists)
                for (auto& list : s.channelLists) list.clear();
            seenLists = true;
            std::vector<SjisString> parts = splitTabs(value);
            parts.resize(3);
            const int tag = toInt(parts[0]);
            if (tag >= 1 && tag <= 5)
                s.channelLists[static_cast<size_t>(tag - 1)].push_back({parts[1], parts[2]});
        } else if (key == "Priority") {
            // At most three priorities are read, by position; a file with fewer keeps the defaults
            // for the rest.
            if (priorities < 3)
                s.priorities[static_cast<size_t>(priorities++)] = percentDecode(value, false);
        } else if (key == "Reservation") {
            RecorderReservation r;
            r.recorderNumber = toInt(value);
            s.reservations.push_back(std::move(r));
        } else if (key == "Field" && !s.reservations.empty()) {
            std::vector<SjisString> parts = splitTabs(value);
            parts.resize(2);
            s.reservations.back().fields.emplace_back(parts[0], parts[1]);
        }
    }
    // Numbers stay unique whatever the file says.
    for (const RecorderReservation& r : s.reservations)
        s.nextRecorderNumber = std::max(s.nextRecorderNumber, r.recorderNumber + 1);
    return s;
}

// Reads the whole file as raw bytes; a missing header throws from parseRecorderState.
RecorderState loadRecorderStateFile(const std::filesystem::path& path) {
    return parseRecorderState(readFileBytes(path));
}

// Splits on "&" and skips empty segments, so "a=1&&b=2" yields two fields. The key ends at the
// first "=" and the value keeps any later "="; a segment without "=" gets an empty value. Both
// sides decode "+" as space, so "title_name=A+B" gives the value "A B". Duplicate keys are kept in
// order.
std::vector<std::pair<SjisString, SjisString>> decodeFormBody(std::string_view body) {
    std::vector<std::pair<SjisString, SjisString>> fields;
    size_t start = 0;
    for (;;) {
        const size_t amp = body.find('&', start);
        const std::string_view field = body.substr(start, amp - start);
        if (!field.empty()) {
            const size_t eq = field.find('=');
            fields.emplace_back(percentDecode(field.substr(0, eq), true),
                                eq == std::string_view::npos
                                    ? SjisString()
                                    : percentDecode(field.substr(eq + 1), true));
        }
        if (amp == std::string_view::npos) return fields;
        start = amp + 1;
    }
}

// --- the recorder -------------------------------------------------------------

RecorderSim::RecorderSim(RecorderSimConfig config)
    : family_(config.family),
      model_(config.model),
      user_(std::move(config.user)),
      password_(std::move(config.password)),
      stateFile_(std::move(config.stateFile)),
      capacity_(config.capacity),
      changeAtFrame_(config.changeAtFrame),
      changeTo_(std::move(config.changeTo)),
      port_(config.port) {
    // An existing state file wins over config.initial, and a malformed one makes the constructor
    // throw.
    if (!stateFile_.empty() && std::filesystem::exists(stateFile_))
        state_ = loadRecorderStateFile(stateFile_);
    else if (config.initial)
        state_ = *config.initial;
    else
        state_ = defaultRecorderState();
    // start() draws a page number and saves, so construction writes the state file whenever one is
    // configured.
    start();
}

// Stops the server before members go away, so handle() cannot run against a destroyed object.
RecorderSim::~RecorderSim() { down(); }

// Host part only; port_ holds the port.
const SjisString& RecorderSim::host() const { return kHost; }

// The number that current URLs must carry; it changes on every start().
int RecorderSim::pageNo() const {
    std::lock_guard lock(mutex_);
    return state_.pageNo;
}

// Draws a page number in 1000..9999 that differs from the current one, so links from the previous
// run get 404. It also clears the selection and saves. The generator is seeded once per thread.
void RecorderSim::start() {
    {
        std::lock_guard lock(mutex_);
        thread_local std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<int> pick(1000, 9999);
        int page = pick(random);
        while (page == state_.pageNo) page = pick(random);
        state_.pageNo = page;
        selectedRecorderNumber_ = 0;
        slotSelected_ = false;
        save();
    }
    // Built outside the lock, because handle() takes mutex_ itself.
    auto server =
        std::make_unique<HttpServer>([this](const HttpRequest& r) { return handle(r); }, port_);
    if (!user_.empty()) server->setOptions(HttpServerOptions{.user = user_, .password = password_});
    std::lock_guard lock(mutex_);
    // Keeps the port the server reports, so a later up() binds that same port again.
    port_ = server->port();
    server_ = std::move(server);
}

// Once this returns, isUp() is false and the next up() starts a server with a new page number.
void RecorderSim::down() {
    std::unique_ptr<HttpServer> server;
    {
        std::lock_guard lock(mutex_);
        server = std::move(server_);
    }
    // Outside the lock: stopping waits for connections whose handler wants it.
    server.reset();
}

// Does nothing while a server is running; otherwise restarts it, which also changes the page
// number.
void RecorderSim::up() {
    if (isUp()) return;
    start();
}

bool RecorderSim::isUp() const {
    std::lock_guard lock(mutex_);
    return server_ != nullptr;
}

// Returns a copy taken under the lock.
RecorderState RecorderSim::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

// Public entry to replaceState, which expects mutex_ to be held.
void RecorderSim::setState(RecorderState state) {
    std::lock_guard lock(mutex_);
    replaceState(std::move(state));
}

// The caller must hold mutex_. The current page number is kept so live URLs stay valid, and
// nextRecorderNumber is raised above every reservation number. The selection is cleared, since it
// may name a reservation that no longer exists.
void RecorderSim::replaceState(RecorderState state) {
    state.pageNo = state_.pageNo;
    for (const RecorderReservation& r : state.reservations)
        state.nextRecorderNumber = std::max(state.nextRecorderNumber, r.recorderNumber + 1);
    state_ = std::move(state);
    selectedRecorderNumber_ = 0;
    slotSelected_ = false;
    save();
}

std::vector<RecorderReservation> RecorderSim::reservations() const {
    std::lock_guard lock(mutex_);
    return state_.reservations;
}

// Number 0 means the next free number is assigned. An explicit number still raises the counter:
// with a next number of 4, adding number 10 makes it 11.
void RecorderSim::addReservation(RecorderReservation reservation) {
    std::lock_guard lock(mutex_);
    if (reservation.recorderNumber == 0) reservation.recorderNumber = state_.nextRecorderNumber;
    state_.nextRecorderNumber = std::max(state_.nextRecorderNumber, reservation.recorderNumber + 1);
    state_.reservations.push_back(std::move(reservation));
    save();
}

// Marks future request positions relative to the current log length: with 5 requests logged, count
// 2 and after 0 drop the 6th and 7th requests (indices 5 and 6).
void RecorderSim::dropConnections(int count, int after) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < count; ++i) drops_.insert(log_.size() + static_cast<size_t>(after + i));
}

// Each entry is "METHOD path", plus "?query" when a query is present.
std::vector<std::string> RecorderSim::requestLog() const {
    std::lock_guard lock(mutex_);
    return log_;
}

size_t RecorderSim::requestCount() const {
    std::lock_guard lock(mutex_);
    return log_.size();
}

// Pending drops are cleared too, because their positions only make sense against the old log
// length.
void RecorderSim::clearRequestLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
    drops_.clear();
}

// Locks and renders the list page without going through the HTTP server.
SjisString RecorderSim::listPage() const {
    std::lock_guard lock(mutex_);
    return listPageLocked();
}

// An index out of range renders the form for no reservation, which shows every default.
SjisString RecorderSim::detailPage(int index) const {
    std::lock_guard lock(mutex_);
    const auto& list = state_.reservations;
    return detailPageLocked(index >= 0 && static_cast<size_t>(index) < list.size()
                                ? &list[static_cast<size_t>(index)]
                                : nullptr);
}

// The caller must hold mutex_; without a state file nothing is written.
void RecorderSim::save() const {
    if (stateFile_.empty()) return;
    writeFileAtomic(stateFile_, formatRecorderState(state_));
}

// The whole request runs under mutex_, so requests are handled one at a time and each sees a
// consistent state.
HttpResponse RecorderSim::handle(const HttpRequest& request) {
    std::lock_guard lock(mutex_);
    log_.push_back(request.method + " " + request.path +
                   (request.query.empty() ? "" : "?" + request.query));
    // log_.size() - 1 is this request's position, which is how dropConnections counts requests.
    if (drops_.erase(log_.size() - 1) != 0) {
        HttpResponse dropped;
        dropped.drop = true;
        return dropped;
    }
    return serve(request);
}

// Returns null when nothing is selected, or when the selected reservation has since been removed.
const RecorderReservation* RecorderSim::selected() const {
    if (selectedRecorderNumber_ == 0) return nullptr;
    for (const RecorderReservation& r : state_.reservations)
        if (r.recorderNumber == selectedRecorderNumber_) return &r;
    return nullptr;
}

// Frame-page family: the query is the reservation's index, the count selecting the empty
// slot. Script-page family: "<RdNo>&<index + 1>", recorderNumber 0 selecting the empty slot.
bool RecorderSim::select(std::string_view query) {
    // Example with 3 reservations in the Frame family: "0" to "2" select reservations, "3" selects
    // the empty slot, and "4" fails. For the Script family, "5&2" selects number 5 and the part
    // after "&" is ignored. A failure leaves the previous selection unchanged.
    const auto& list = state_.reservations;
    int index = -1;
    if (family_ == RecorderFamily::Frame) {
        if (!parseInt(query, index) || index < 0 || static_cast<size_t>(index) > list.size())
            return false;
        selectedRecorderNumber_ = static_cast<size_t>(index) < list.size()
                                      ? list[static_cast<size_t>(index)].recorderNumber
                                      : 0;
        slotSelected_ = static_cast<size_t>(index) == list.size();
        return true;
    }
    int number = 0;
    if (!parseInt(query.substr(0, query.find('&')), number)) return false;
    if (number == 0) {
        selectedRecorderNumber_ = 0;
        slotSelected_ = true;
        return true;
    }
    for (const RecorderReservation& r : list) {
        if (r.recorderNumber != number) continue;
        selectedRecorderNumber_ = number;
        slotSelected_ = false;
        return true;
    }
    return false;
}

// With the empty slot selected, the posted fields become a new reservation unless capacity_ is
// nonzero and reached. With a reservation selected, its fields are replaced wholesale, so fields
// the post omits are lost. With nothing selected, nothing changes. The selection is cleared and
// the state saved in every case.
void RecorderSim::enter(std::string_view body) {
    auto fields = decodeFormBody(body);
    if (slotSelected_ && capacity_ > 0 && state_.reservations.size() >= capacity_) {
        // Full: the answer looks the same, the entry is lost.
    } else if (slotSelected_) {
        RecorderReservation r;
        r.recorderNumber = state_.nextRecorderNumber++;
        r.fields = std::move(fields);
        state_.reservations.push_back(std::move(r));
    } else {
        for (RecorderReservation& r : state_.reservations)
            if (r.recorderNumber == selectedRecorderNumber_ && selectedRecorderNumber_ != 0)
                r.fields = std::move(fields);
    }
    selectedRecorderNumber_ = 0;
    slotSelected_ = false;
    save();
}

// Removes every reservation carrying the selected number; with nothing selected, only the
// selection reset and the save happen.
void RecorderSim::deleteSelected() {
    auto& list = state_.reservations;
    if (selectedRecorderNumber_ != 0)
        std::erase_if(list, [this](const RecorderReservation& r) {
            return r.recorderNumber == selectedRecorderNumber_;
        });
    selectedRecorderNumber_ = 0;
    slotSelected_ = false;
    save();
}

// The frame page has a fixed path without a page number. Each request for it is counted, and the
// changeAtFrame_-th one swaps in changeTo_ exactly once. With changeAtFrame_ 2, the first frame
// page shows the old state and the second shows the new one, under the same page number.
HttpResponse RecorderSim::serve(const HttpRequest& request) {
    const bool script = family_ == RecorderFamily::Script;
    std::string_view path = request.path;
    if (path == (script ? "/reserve/b_rsv.htm" : "/program/b_prgrm.htm")) {
        if (changeTo_ && ++frameRequests_ == changeAtFrame_) {
            replaceState(std::move(*changeTo_));
            changeTo_.reset();
        }
        return makePage(framePage());
    }

    // "/<folder>/<page number>/<name>"
    if (path.empty() || path.front() != '/') return notFound();
    // Example: "/program/1234/program.htm" gives folder "program", page "1234" and name
    // "program.htm"; the name may itself contain slashes.
    path.remove_prefix(1);
    const size_t slash1 = path.find('/');
    const size_t slash2 = slash1 == std::string_view::npos ? slash1 : path.find('/', slash1 + 1);
    if (slash2 == std::string_view::npos) return notFound();
    const std::string_view folder = path.substr(0, slash1);
    int page = 0;
    // Pages under another page number belong to another start of the recorder.
    if (!parseInt(path.substr(slash1 + 1, slash2 - slash1 - 1), page) || page != state_.pageNo)
        return notFound();
    const std::string_view name = path.substr(slash2 + 1);
    // The POST body is used when present, otherwise the query string, so entry.htm also accepts
    // fields sent with GET.
    const std::string_view body =
        request.body.empty() ? std::string_view(request.query) : request.body;

    // Both families list, enter and delete under "program", but only the Frame family serves the
    // two info pages here.
    if (folder == "program") {
        if (name == "program.htm") return makePage(listPageLocked());
        if (name == "entry.htm") {
            enter(body);
            return makePage(simplePage(J("予約登録"), J("予約を登録しました。")));
        }
        if (name == "delete.htm") {
            deleteSelected();
            return makePage(simplePage(J("予約削除"), J("予約を削除しました。")));
        }
        if (!script && name == "b_proginfo.htm") {
            // A failed selection answers 404; on success a page links to proginfo.htm, which shows
            // the reservation just selected.
            if (!select(request.query)) return notFound();
            return makePage(simplePage(J("予約詳細"), "<a href=\"/program/" +
                                                          decimal(state_.pageNo) +
                                                          "/proginfo.htm\">" + J("詳細") + "</a>"));
        }
        if (!script && name == "proginfo.htm") return makePage(detailPageLocked(selected()));
    } else if (folder == "reserve" && script) {
        if (name == "rsvinfo.htm") {
            // An empty query shows the current selection without changing it.
            if (!request.query.empty() && !select(request.query)) return notFound();
            return makePage(detailPageLocked(selected()));
        }
        if (name == "b_rsvinfo.htm") {
            if (!select(request.query)) return notFound();
            return makePage("<html>\r\n<head><title>" + J("予約情報") +
                            "</title></head>\r\n<frameset rows=\"*\">\r\n<frame src=\"/reserve/" +
                            decimal(state_.pageNo) +
                            "/rsvinfo.htm\" name=\"info\">\r\n</frameset>\r\n</html>\r\n");
        }
        // Landing page of the script frame set, linking to the list under the current page number.
        if (name == "reserve.htm")
            return makePage(simplePage(J("予約"), "<a href=\"/program/" + decimal(state_.pageNo) +
                                                      "/program.htm\">" + J("予約一覧") + "</a>"));
    }
    return notFound();
}

// Frame pages carry the current page number, so after each start() clients must fetch this page
// again to learn the new URLs. Script recorders use columns with the menu first; the other family
// nests a title row above the main and menu columns.
SjisString RecorderSim::framePage() const {
    const SjisString page = decimal(state_.pageNo);
    SjisString p =
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=Shift_JIS\">\r\n<title>" +
        escapeHtml(model_.name) + "</title>\r\n</head>\r\n";
    if (family_ == RecorderFamily::Script) {
        // The menu frame comes first, as on the recorder.
        p += "<frameset cols=\"160,*\" border=\"0\">\r\n"
             "<frame src=\"/reserve/b_menu.htm\" name=\"menu\" scrolling=\"no\">\r\n"
             "<frame src=\"/reserve/" +
             page + "/reserve.htm\" name=\"main\">\r\n</frameset>\r\n";
    } else {
        p += "<frameset rows=\"64,*\" border=\"0\">\r\n"
             "<frame src=\"/program/b_title.htm\" name=\"title\" scrolling=\"no\">\r\n"
             "<frameset cols=\"160,*\" name=\"sub\">\r\n"
             "<frame src=\"/program/" +
             page +
             "/program.htm\" name=\"main\">\r\n"
             "<frame src=\"/program/b_menu.htm\" name=\"menu\">\r\n"
             "</frameset>\r\n</frameset>\r\n";
    }
    return p + "</html>\r\n";
}

// The Script family fills eight script arrays c1..c8 by reservation index, and DrawData writes
// only the titles (c3). The Frame family emits a table with one row per reservation plus a final
// empty slot.
SjisString RecorderSim::listPageLocked() const {
    const auto& list = state_.reservations;
    SjisString p =
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=Shift_JIS\">\r\n<title>" +
        J("予約一覧") + "</title>\r\n";
    if (family_ == RecorderFamily::Script) {
        p += "<script language=\"JavaScript\">\r\n";
        for (int c = 1; c <= 8; ++c) p += "var c" + decimal(c) + " = new Array();\r\n";
        p += "</script>\r\n</head>\r\n<body onLoad=\"DrawData()\">\r\n<DIV ID=\"DrawArea\">\r\n"
             "<script language=\"JavaScript\">\r\n";
        for (size_t i = 0; i < list.size(); ++i) {
            const RecorderReservation& r = list[i];
            const SjisString at = "[" + decimal(static_cast<int>(i)) + "]=\"";
            // The caption starts as channel_no. Medium positions 4 and up become "L<n>", so
            // position 5 gives "L2". When the medium has a channel list and channel_list indexes
            // into it, the caption is that list entry's text: broadcast equal to media[1]'s value
            // selects list 2, and channel_list "1" then shows channelLists[2][1].text.
            const int medium = optionPosition(state_.media, r.field("broadcast"), -1);
            const int listIndex = mediumList(medium);
            const int k = toInt(r.field("channel_list"));
            SjisString caption = r.field("channel_no");
            if (medium >= 4) caption = "L" + decimal(medium - 3);
            if (listIndex >= 0 && k >= 0 &&
                static_cast<size_t>(k) < state_.channelLists[static_cast<size_t>(listIndex)].size())
                caption =
                    state_.channelLists[static_cast<size_t>(listIndex)][static_cast<size_t>(k)]
                        .text;
            p += "c1" + at + decimal(r.recorderNumber) + "\";";
            // Only the exact value "ON" counts as enabled.
            p += "c2" + at + (r.field("bExec") == "ON" ? "1" : "0") + "\";";
            p += "c3" + at + js(r.field("title_name")) + "\";";
            p += "c4" + at + decimal(toInt(r.field("enc_type"))) + "\";";
            p += "c5" + at + js(caption) + "\";";
            p += "c6" + at + js(listDateText(r.field("date"))) + "\";";
            p += "c7" + at + two(toInt(r.field("start_hour"))) + ":" +
                 two(toInt(r.field("start_minute"))) + "\";";
            p += "c8" + at + two(toInt(r.field("end_hour"))) + ":" +
                 two(toInt(r.field("end_minute"))) + "\";\r\n";
        }
        p += "function\tDrawData(){\r\n\tfor (i = 0; i < c1.length; i++) "
             "document.write(c3[i]);\r\n}\r\n"
             "</script>\r\n</DIV>\r\n</body>\r\n</html>\r\n";
        return p;
    }

    // ex5 writes the title and channel cells with capital tags; the encoder column exists only for
    // models with at least two encoders.
    const bool ex5 = model_.ex5 != 0;
    const bool encoders = model_.encoderMax >= 2;
    const SjisString page = decimal(state_.pageNo);
    const SjisString td = ex5 ? "<TD" : "<td";
    p += "</head>\r\n<body>\r\n<table border=\"0\" cellspacing=\"1\" cellpadding=\"2\">\r\n";
    auto rowStart = [&](size_t i) {
        SjisString number = decimal(static_cast<int>(i) + 1);
        // Rows are numbered from 1 and only the last two digits are kept, so row 100 shows "00"
        // and row 123 shows "23".
        if (number.size() > 2) number.erase(0, number.size() - 2);  // the cell shows two digits
        return "<tr>\r\n<td valign=\"middle\" width=\"18\" class=\"text\">" + number + "</td>\r\n";
    };
    for (size_t i = 0; i < list.size(); ++i) {
        const RecorderReservation& r = list[i];
        const SjisString channel = r.field("channel");
        SjisString caption = channel;
        const int at = optionPosition(state_.channels, channel, -1);
        // Channels found among the options show their text without spaces; unknown codes show the
        // raw code.
        if (at >= 0) caption = withoutSpaces(state_.channels[static_cast<size_t>(at)].text);
        p += rowStart(i);
        p += "<td valign=\"middle\" width=\"20\"><img src=\"/img/parts/check_" +
             SjisString(r.field("bExec") == "ON" ? "on" : "off") +
             ".gif\" width=\"16\" height=\"16\"></td>\r\n";
        // The link carries the zero-based index that select() expects for the Frame family.
        p += td + " valign=\"middle\" class=\"text\">" + (ex5 ? "<A" : "<a") + " href=\"/program/" +
             page + "/b_proginfo.htm?" + decimal(static_cast<int>(i)) + "\">" +
             escapeHtml(r.field("title_name")) + (ex5 ? "</A></TD>" : "</a></td>") + "\r\n";
        if (encoders) {
            // A missing enc_type shows encoder 1, matching the Frame seeds' encoder + 1.
            const SjisString encoder = r.hasField("enc_type") ? r.field("enc_type") : "1";
            p += "<td valign=\"middle\" width=\"20\"><img src=\"/img/parts/act_R" +
                 escapeHtml(encoder) + ".gif\"></td>\r\n";
        }
        // The upper-case model opens the channel cell in capitals too.
        p += td + " valign=\"middle\" class=\"text\">" + escapeHtml(caption) + "</td>\r\n";
        p += "<td class=\"text\">" + escapeHtml(listDateText(r.field("date"))) + "</td>\r\n";
        p += "<td class=\"text\">" + two(toInt(r.field("start_hour"))) + ":" +
             two(toInt(r.field("start_minute"))) + "-" + two(toInt(r.field("end_hour"))) + ":" +
             two(toInt(r.field("end_minute"))) + "</td>\r\n";
        // Disc, rate and audio codes that match nothing show the first name of their table,
        // through nameAt's fallback.
        p += "<td class=\"text\">" +
             nameAt(mediumNames(), position(mediumCodes(), r.field("disc"))) + "</td>\r\n";
        p += "<td class=\"text\">" + nameAt(rateNames(), position(rateCodes(), r.field("vrate"))) +
             "</td>\r\n";
        p += "<td class=\"text\">" +
             nameAt(audioNames(0), position(audioCodes(), r.field("amode"))) + "</td>\r\n";
        p += "</tr>\r\n";
    }
    // The empty slot that ends the list.
    p += rowStart(list.size());
    p += "<td valign=\"middle\" width=\"20\"><img src=\"/img/parts/check_off.gif\"></td>\r\n";
    p += td + " valign=\"middle\" class=\"text\">" + (ex5 ? "<A" : "<a") + " href=\"/program/" +
         page + "/b_proginfo.htm?" + decimal(static_cast<int>(list.size())) + "\">---" +
         (ex5 ? "</A></TD>" : "</a></td>") + "\r\n";
    if (encoders) p += "<td valign=\"middle\" width=\"20\"></td>\r\n";
    p += td + " valign=\"middle\" class=\"text\">---</td>\r\n";
    // One placeholder each for the date, time, disc, rate and audio columns.
    for (int i = 0; i < 5; ++i) p += "<td class=\"text\">---</td>\r\n";
    p += "</tr>\r\n</table>\r\n</body>\r\n</html>\r\n";
    return p;
}

// A null reservation gives the form for a new entry, with every field taking its fallback. The
// Script family writes current positions and option arrays as script variables; the other family
// writes the form's selects directly. Both post to entry.htm under the current page number.
SjisString RecorderSim::detailPageLocked(const RecorderReservation* r) const {
    auto field = [r](std::string_view key, const SjisString& fallback) {
        return r && r->hasField(key) ? r->field(key) : fallback;
    };
    const SjisString firstFolder = state_.folders.empty() ? J("ルート") : state_.folders[0].value;
    SjisString p =
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=Shift_JIS\">\r\n<title>" +
        J("予約内容") + "</title>\r\n";

    if (family_ == RecorderFamily::Script) {
        // An unknown or empty broadcast counts as medium position 0.
        const int medium = optionPosition(state_.media, field("broadcast", ""), 0);
        const int k = toInt(field("channel_list", "0"));
        auto var = [&p](std::string_view prefix, const SjisString& value) {
            p += SjisString(prefix) + value + ";\r\n";
        };
        p += "<script language=\"JavaScript\">\r\n<!--\r\n";
        p += "var folder_current = \"" + js(field("folder", firstFolder)) + "\";\r\n";
        const SjisString genre = field("genre", "0");
        // The genre's position among the options, or the genre's own numeric value when no option
        // matches; with the default genres, "3" gives 3 either way.
        var("var genre_current = ", decimal(optionPosition(state_.genres, genre, toInt(genre))));
        var("var bcmedia_current = ", decimal(medium));
        const char* const current[] = {
            "var uva_ch_current = ", "var uvd_ch_current = ", "var bsd_ch_current = ",
            "var csd_ch_current = ", "var l1_ch_current  = ", "var l2_ch_current  = ",
            "var l3_ch_current  = "};
        // Only the current medium's variable gets the channel_list index. With medium 2 and
        // channel_list 4, bsd_ch_current is 4 and the other six are 0.
        for (int m = 0; m < 7; ++m) var(current[m], decimal(m == medium ? k : 0));
        // Positions come from the script recorders' own rate list; an unknown code gives 0.
        var("var vrate_current = ", decimal(position(scriptRateCodes(), field("vrate", "1"))));
        var("var amode_current = ", decimal(position(audioCodes(), field("amode", "1"))));
        var("var dvdr_current = ", decimal(position(dvdrCodes(), field("dvdr", "1"))));
        var("var aspect_current = ", decimal(position(aspectCodes(), field("aspect", "1"))));
        var("var mvchapter_current = ", "0");
        var("var lvoice_current = ", decimal(position(lineAudioCodes(), field("lVoice", "1"))));
        var("var dvdchapter_current = ", "0");
        p += "var title_detail = \"" + js(field("detail", "")) + "\";\r\n";
        var("var encoder           = ", decimal(toInt(field("enc_type", "0"))));
        // Copied into a vector so position() and valueArray can take it.
        std::vector<SjisString> priorities(state_.priorities.begin(), state_.priorities.end());
        var("var rec_priority_current = ",
            decimal(position(priorities, field("rec_priority", priorities[0]))));
        var("var auto_del_current = ", decimal(toInt(field("auto_delete", "0"))));
        var("var t_link_current  = ", decimal(toInt(field("title_link", "0"))));
        var("var sport_current  = ", decimal(toInt(field("sport_ext", "0"))));

        // Media and channel lists use the single-line text arrays of arrayPair, while folders and
        // genres below use the multi-line form for both arrays.
        arrayPair(p, "bcmedia", state_.media);
        for (size_t i = 0; i < state_.channelLists.size(); ++i)
            arrayPair(p, SjisString(kListNames[i]) + "_ch", state_.channelLists[i]);
        // Texts come from priorityNames() while values come from the state's priorities, so the
        // two lists pair up by position.
        p += "var rec_priority_text    = new Array(" + textArray(priorityNames()) + ");\r\n";
        p += "var rec_priority_value   = new Array(" + valueArray(priorities) + ");\r\n";
        std::vector<SjisString> values, texts;
        for (const RecorderOption& o : state_.folders) {
            values.push_back(o.value);
            texts.push_back(o.text);
        }
        p += "var hdd_folder_text    = new Array(" + valueArray(texts) + ");\r\n";
        p += "var hdd_folder_value   = new Array(" + valueArray(values) + ");\r\n";
        values.clear();
        texts.clear();
        for (const RecorderOption& o : state_.genres) {
            values.push_back(o.value);
            texts.push_back(o.text);
        }
        p += "var genre_text    = new Array(" + valueArray(texts) + ");\r\n";
        p += "var genre_value   = new Array(" + valueArray(values) + ");\r\n";
        p += "//-->\r\n</script>\r\n</head>\r\n<body>\r\n<form name=\"f\" method=\"post\" "
             "action=\"/program/" +
             decimal(state_.pageNo) + "/entry.htm\"></form>\r\n</body>\r\n</html>\r\n";
        return p;
    }

    // netNaviVersion decides the quoting of the genre and channel selects and the detail textarea,
    // and netNaviSelectStyle switches several selects to the capital style.
    const int version = model_.netNaviVersion;
    const bool second = model_.netNaviSelectStyle != 0;
    const SjisString folder = field("folder", firstFolder);
    // setFolder("0") writes every folder into the select's options, while setFolder("1") rewrites
    // only option 0 to the first folder.
    p += "<script language=\"JavaScript\">\r\n<!--\r\nfunction setFolder(code){\r\nif "
         "(code==\"0\"){\r\n";
    for (size_t i = 0; i < state_.folders.size(); ++i) {
        const SjisString option = "document.f.folder.options[" + decimal(static_cast<int>(i)) + "]";
        p += option + ".text=\"" + js(state_.folders[i].text) + "\";" + option + ".value=\"" +
             js(state_.folders[i].value) + "\";\r\n";
    }
    p += "}\r\nif (code==\"1\"){\r\ndocument.f.folder.options[0].text=\"" + js(firstFolder) +
         "\";document.f.folder.options[0].value=\"" + js(firstFolder) + "\";\r\n}\r\n}\r\n";
    // On load, the select is set to the option whose value equals the reservation's folder, or the
    // first folder for a new entry.
    p += "function onLoadFolder(){\r\nfor (i = 0; i < document.f.folder.length; i++){\r\n"
         "if (document.f.folder.options[i].value==\"" +
         js(folder) +
         "\") document.f.folder.selectedIndex = i;\r\n}\r\n}\r\n//-->\r\n</script>\r\n";
    p += "</head>\r\n<body onLoad=\"onLoadFolder()\">\r\n<form name=\"f\" method=\"post\" "
         "action=\"/program/" +
         decimal(state_.pageNo) + "/entry.htm\">\r\n<p>\r\n";

    // The default is the first genre's value, or empty when there are no genres.
    const SjisString genre = field("genre", state_.genres.empty() ? "" : state_.genres[0].value);
    p += version >= 2 ? "<select name=genre>\r\n" : "<select name=\"genre\">\r\n";
    for (const RecorderOption& o : state_.genres)
        p += "<option value=\"" + escapeHtml(o.value) + "\"" +
             (o.value == genre ? " selected" : "") + ">" + escapeHtml(o.text) + "</option>\r\n";
    p += "</select>\r\n";

    const SjisString channel =
        field("channel", state_.channels.empty() ? "" : state_.channels[0].value);
    p += version >= 2 ? "<select name=channel>\r\n" : "<select name=\"channel\">\r\n";
    for (const RecorderOption& o : state_.channels) {
        // Version 2 and up write option values unquoted; earlier versions quote them.
        const SjisString value =
            version >= 2 ? escapeHtml(o.value) : "\"" + escapeHtml(o.value) + "\"";
        p += "<option value=" + value + (o.value == channel ? " selected" : "") + ">" +
             escapeHtml(o.text) + "</option>\r\n";
    }
    p += "</select>\r\n";

    // The second selection style writes some selects with capitals and unquoted values.
    p += selectElement({"dvdr", version < 2 && !second, false}, dvdrCodes(), dvdrNames(),
                       field("dvdr", dvdrCodes()[0]));
    p += selectElement({"aspect", !second, false}, aspectCodes(), aspectNames(),
                       field("aspect", aspectCodes()[0]));
    // These three use capital tags and unquoted values in the second style and quoted lower-case
    // markup otherwise.
    p += selectElement({"bAudioAutoChapter", true, second}, audioChapterCodes(),
                       audioChapterNames(), field("bAudioAutoChapter", audioChapterCodes()[0]));
    p += selectElement({"lVoice", true, second}, lineAudioCodes(), lineAudioNames(),
                       field("lVoice", lineAudioCodes()[0]));
    p += selectElement({"bDvdAutoChapter", true, second}, dvdChapterCodes(), dvdChapterNames(),
                       field("bDvdAutoChapter", dvdChapterCodes()[0]));
    p += "</p>\r\n<p>\r\n";
    const SjisString detail = escapeHtml(field("detail", ""));
    // Version 0 writes quoted attributes; later versions use unquoted attributes and put a script
    // element before the text.
    if (version == 0)
        p += "<textarea name=\"detail\" rows=\"3\" cols=\"40\">" + detail + "</textarea></p>\r\n";
    else
        p += "<textarea name=detail rows=3 cols=40><SCRIPT language=\"JavaScript\">"
             "document.write(\"\");</SCRIPT>\r\n" +
             detail + "</textarea></p>\r\n";
    // Submits the form to entry.htm, which stores the fields for whatever the last info page
    // selected.
    p += "<input type=\"submit\" value=\"" + J("登録") + "\">\r\n</form>\r\n</body>\r\n</html>\r\n";
    return p;
}
