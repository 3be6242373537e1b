/*
 * Reads a recorder's script pages into reservation records and turns a reservation back into the
 * fields of its entry form. parseScriptList fills a ReservationList from the c1..c8 arrays of the
 * list page's drawing region, found through ListMarkers. parseScriptOptions fills the channel,
 * priority, folder and genre tables of a list. parseScriptDetail and scriptEntryForm index those
 * tables, so the options must have been parsed into the list they are given. Rates pass through
 * two maps: kRateMap takes a recorder position to a reservation position, and recorderRateOrder
 * takes a reservation position to the form code column.
 */
#include "recorder/script_pages.h"

#include <array>
#include <string>

#include "base/keyed_record.h"
#include "net/page_scanning.h"
#include "recorder/frame_pages.h"
#include "records/recorder_models.h"
#include "records/reservation.h"

namespace {

// The variable naming the current channel of each broadcast medium.
constexpr std::array<std::string_view, 7> kCurrentChannel = {
    "var uva_ch_current = ", "var uvd_ch_current = ", "var bsd_ch_current = ",
    "var csd_ch_current = ", "var l1_ch_current  = ", "var l2_ch_current  = ",
    "var l3_ch_current  = ",
};

// Recorder rate position 0..45 -> reservation rate position.
constexpr std::array<int, 46> kRateMap = [] {
    // Positions 0..6 come from the head table, 7..43 move up by one, 44 stays and 45 becomes 2.
    // For example, recorder position 5 gives 3, 10 gives 11 and 45 gives 2.
    std::array<int, 46> map{};
    const int head[] = {0, 1, 5, 6, 7, 3, 4};
    for (int i = 0; i < 7; ++i) map[static_cast<size_t>(i)] = head[i];
    for (int i = 7; i <= 43; ++i) map[static_cast<size_t>(i)] = i + 1;
    map[44] = 44;
    map[45] = 2;
    return map;
}();

// Reservation rate position -> position in the recorder's own rate order (SP, LP, A1, A2,
// DL, ｼﾞｬｽﾄ, MN1.0, MN1.4, MN2.0 ...), the order of the form code column.
int recorderRateOrder(int ratePosition) {
    // Only positions 0..7 are reordered, for example 2 gives 5 and 5 gives 2. Position 8 and above
    // pass through unchanged.
    constexpr int head[] = {0, 1, 5, 6, 7, 2, 3, 4};
    if (ratePosition >= 0 && ratePosition < 8) return head[ratePosition];
    return ratePosition;
}

// The text between `prefix` and the next semicolon, read as a number by pageInt.
int intVariable(std::string_view page, std::string_view prefix) {
    return pageInt(peekBetween(prefix, ";", page));
}

// A stored option position: the value when it lies inside the table, else 0.
std::uint8_t tablePosition(int value, size_t tableSize) {
    // For example, value 3 with a table of 3 gives 0, and -1 gives 0, so a stored position always
    // indexes its table.
    return static_cast<std::uint8_t>(value >= 0 && static_cast<size_t>(value) < tableSize ? value
                                                                                          : 0);
}

// Drops every character of `text` that appears anywhere in `chars`, so that ",\"" strips both
// commas and quotes.
SjisString without(std::string_view text, std::string_view chars) {
    SjisString out;
    out.reserve(text.size());
    for (char c : text)
        if (chars.find(c) == std::string_view::npos) out += c;
    return out;
}

// A CR LF pair is dropped whole and every tab is dropped. A lone CR or LF is kept, so "a\r\nb\tc"
// gives "abc".
SjisString withoutBreaks(std::string_view text) {
    SjisString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (text[i] != '\t') out += text[i];
    }
    return out;
}

// One pair of text and value arrays, appended with their tag.
void readChannelPair(std::string_view page, std::string_view textPrefix,
                     std::string_view valuePrefix, int tag, ReservationList& items) {
    // Both arrays are cut at ");". Each text is paired with the value found between the next tab
    // and CR, with commas and quotes removed. The loop ends at the first empty value, so texts
    // beyond the last value are never appended.
    const SjisString textArray = peekBetween(textPrefix, ");", page);
    const SjisString valueArray = peekBetween(valuePrefix, ");", page);
    std::string_view texts = textArray;
    std::string_view values = valueArray;
    for (;;) {
        SjisString text = takeScriptString(texts);
        SjisString value = without(takeBetween("\t", "\r", values), ",\"");
        if (value.empty()) return;
        items.channelTexts.push_back(std::move(text));
        items.channelValues.push_back(std::move(value));
        items.channelTags.push_back(tag);
    }
}

// A script array of plain items split as a record line.
std::vector<SjisString> readArray(std::string_view page, std::string_view prefix) {
    // Quotes and breaks go before splitFields cuts the lines, then each line is decoded as a
    // script string.
    const SjisString array = without(withoutBreaks(peekBetween(prefix, ");", page)), "\"");
    // No array, no entries (rather than one empty entry).
    if (array.empty()) return {};
    KeyedRecord fields;
    fields.splitFields(array);
    for (SjisString& line : fields.lines) line = scriptStringValue(line);
    return std::move(fields.lines);
}

// A comma-separated list whose items may be double-quoted (commas inside quotes kept).
std::vector<SjisString> splitQuotedList(std::string_view text) {
    // For example, `"a,b", c ,d` gives "a,b", "c" and "d"; unquoted items lose spaces on both
    // sides. A trailing comma adds one empty item: "a," gives "a" and "".
    std::vector<SjisString> items;
    if (text.empty()) return items;
    size_t i = 0;
    for (;;) {
        while (i < text.size() && text[i] == ' ') ++i;
        SjisString item;
        if (i < text.size() && text[i] == '"') {
            size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) close = text.size();
            item.assign(text.substr(i + 1, close - i - 1));
            i = close + 1;
            // Whatever lies between a closing quote and the next comma is skipped.
            size_t comma = text.find(',', std::min(i, text.size()));
            i = comma == std::string_view::npos ? text.size() : comma;
        } else {
            size_t comma = text.find(',', i);
            if (comma == std::string_view::npos) comma = text.size();
            item.assign(text.substr(i, comma - i));
            while (!item.empty() && item.back() == ' ') item.pop_back();
            i = comma;
        }
        items.push_back(std::move(item));
        if (i >= text.size()) return items;
        ++i;  // the comma
    }
}

// The channel values' position of the (k + 1)-th entry tagged `tag`, 0 when there is none.
int taggedPosition(const ReservationList& lists, int tag, int k) {
    // Only positions present in both vectors are checked. For example, with tags Media, Media,
    // Uvd, Uvd and k 1, the tag Uvd gives position 3.
    const size_t count = std::min(lists.channelTags.size(), lists.channelValues.size());
    int seen = 0;
    for (size_t j = 0; j < count; ++j) {
        if (lists.channelTags[j] != tag) continue;
        if (seen++ == k) return static_cast<int>(j);
    }
    return 0;
}

// The channel array of a broadcast medium (0 terrestrial analogue, 1 terrestrial digital,
// 2 BS digital, 3 CS digital); -1 for the line inputs, which have none.
int channelTagOfMedium(int medium) {
    constexpr int tags[] = {TagUva, TagUvd, TagBsd, TagCsd};
    return medium >= 0 && medium < 4 ? tags[medium] : -1;
}

// Out of range gives a reference to a static empty string, which stays valid after the call
// returns.
const SjisString& valueAt(const std::vector<SjisString>& values, int i) {
    static const SjisString none;
    return i >= 0 && static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : none;
}

SjisString decimal(int value) { return std::to_string(value); }

// Fields are filled in order, and the function returns early when the medium or the rate cannot be
// read. Fields after that point keep the values the item already had.
void readDetailFields(std::string_view page, const ReservationList& lists, Reservation& item) {
    item.folder = peekScriptString("var folder_current = \"", page);
    item.genre = intVariable(page, "var genre_current = ");

    int medium = -1;
    // A value that does not parse counts as -1, which returns before any channel is set.
    if (!parseInt(peekBetween("var bcmedia_current = ", ";", page), medium)) medium = -1;
    if (medium < 0 || medium >= static_cast<int>(kCurrentChannel.size())) return;
    const int k = intVariable(page, kCurrentChannel[static_cast<size_t>(medium)]);
    // Line inputs (media 4..6) have tag -1, so n is 0. A medium of 1, k of 2 and the third Uvd
    // entry at value position 9 give "1,2,9", which splitScriptChannel reads back.
    const int n = taggedPosition(lists, channelTagOfMedium(medium), k);
    item.channelValue = decimal(medium) + "," + decimal(k) + "," + decimal(n);

    // A recorder rate outside 0..45 maps to -1, and then the rate and every later field stay
    // unchanged.
    const int rate = scriptRatePosition(intVariable(page, "var vrate_current = "));
    if (rate < 0) return;
    item.rate = static_cast<std::uint8_t>(rate);

    item.audio = tablePosition(intVariable(page, "var amode_current = "), audioCodes().size());
    item.dvdCompatibility =
        tablePosition(intVariable(page, "var dvdr_current = "), dvdrCodes().size());
    item.aspect = tablePosition(intVariable(page, "var aspect_current = "), aspectCodes().size());
    item.audioAutoChapter =
        tablePosition(intVariable(page, "var mvchapter_current = "), audioChapterCodes().size());
    item.audioLine =
        tablePosition(intVariable(page, "var lvoice_current = "), lineAudioCodes().size());
    item.dvdChChapter =
        tablePosition(intVariable(page, "var dvdchapter_current = "), dvdChapterCodes().size());

    item.comment = peekScriptString("var title_detail = \"", page);

    item.encoder = intVariable(page, "var encoder           = ");
    // The bound 3 matches the three priority values that parseScriptOptions stores.
    item.priority = tablePosition(intVariable(page, "var rec_priority_current = "), 3);
    item.autoDel = intVariable(page, "var auto_del_current = ") != 0;
    item.titleLink = intVariable(page, "var t_link_current  = ") != 0;
    item.sportExt =
        tablePosition(intVariable(page, "var sport_current  = "), sportExtCodes().size());
}

// The values of the list arrays: value (k, i) is the text after the first "c<k>[<i>]=\""
// of the region (i in decimal without leading zeros) up to the double quote that ends the
// script string, decoded; "" when the marker is missing. One pass over the region finds every
// marker's first place, so a long list is not searched from its start once per value.
class ListMarkers {
public:
    // Scans once for markers of the form c<1..8>[<digits>]=" and keeps the first place of each.
    // For example, `c3[12]="` records index 12 of array 3, provided 12 is below the limit. A
    // region of 800 bytes allows indexes up to 100.
    explicit ListMarkers(std::string_view region) : region_(region) {
        // An entry worth reading takes more than eight bytes, which bounds the indexes.
        const size_t limit = region.size() / 8 + 1;
        // The shortest marker, `c1[0]="`, is seven bytes long, hence p + 7.
        for (size_t p = 0; p + 7 <= region.size(); ++p) {
            if (region[p] != 'c' || region[p + 1] < '1' || region[p + 1] > '8' ||
                region[p + 2] != '[')
                continue;
            const size_t digits = p + 3;
            size_t end = digits;
            size_t index = 0;
            // At most ten digits are read for one index.
            while (end < region.size() && end - digits < 10 && region[end] >= '0' &&
                   region[end] <= '9')
                index = index * 10 + static_cast<size_t>(region[end++] - '0');
            const size_t length = end - digits;
            // Leading zeros, as in "c3[012]", are rejected, so each index has a single spelling.
            if (length == 0 || (length > 1 && region[digits] == '0') || index >= limit ||
                region.substr(end, 3) != "]=\"")
                continue;
            std::vector<size_t>& firsts = first_[static_cast<size_t>(region[p + 1] - '1')];
            // New slots start as npos, meaning no marker was seen for that index.
            if (firsts.size() <= index) firsts.resize(index + 1, std::string_view::npos);
            if (firsts[index] == std::string_view::npos) firsts[index] = end + 3;
        }
    }

    // `k` must be 1..8. The stored place lies just after the opening quote, and scriptStringEnd
    // finds the closing one.
    SjisString value(int k, size_t i) const {
        const std::vector<size_t>& firsts = first_[static_cast<size_t>(k - 1)];
        if (i >= firsts.size() || firsts[i] == std::string_view::npos) return {};
        const std::string_view rest = region_.substr(firsts[i]);
        return scriptStringValue(rest.substr(0, scriptStringEnd(rest)));
    }

private:
    std::string_view region_;
    std::array<std::vector<size_t>, 8> first_;
};

}  // namespace

int parseScriptFrameNumber(std::string_view page) {
    constexpr std::string_view start = "<frame src=\"/reserve/";
    constexpr std::string_view end = "/reserve.htm";
    const SjisString first = peekBetween(start, end, page);
    // When another frame comes first, the first cut still holds the wanted frame's start.
    const SjisString second = peekBetween(start, end, first);
    // When the second cut is empty, the first cut is read as the number.
    return pageInt(second.empty() ? first : second);
}

// The list is cleared first, so a page without the drawing region leaves it empty. Reading stops
// at the first index with no c1 value, so any entries after a gap are not read. Arrays c1..c8 give
// the number, execution flag ("1" only), title, encoder, channel text, date, start time and stop
// time.
void parseScriptList(std::string_view page, ReservationList& items) {
    items.clear();
    std::string_view rest = page;
    const SjisString region = takeBetween("<DIV ID=\"DrawArea\">", "function\tDrawData(){", rest);
    if (region.empty()) return;
    const ListMarkers markers(region);
    for (size_t i = 0;; ++i) {
        const SjisString number = markers.value(1, i);
        if (number.empty()) return;
        Reservation& item = items.add();
        item.recorderNumber = pageInt(number);
        item.execution = markers.value(2, i) == "1";
        item.title = removeBrTags(markers.value(3, i));
        item.encoder = pageInt(markers.value(4, i));
        item.channelText = markers.value(5, i);
        item.setDateFromList(markers.value(6, i));
        item.dateTimeStart.setTimeText(markers.value(7, i));
        item.dateTimeStop.setTimeText(markers.value(8, i));
    }
}

void parseScriptDetail(std::string_view page, const ReservationList& lists, Reservation& item) {
    readDetailFields(page, lists, item);
    item.hasDetail = true;
}

// The channel tables are emptied first and refilled in one shared order: the media pair tagged
// TagMedia, then uva, bsa, uvd, bsd and csd. Position m of channelValues is therefore medium m's
// own value, which scriptEntryForm uses for "broadcast". A missing priority value is stored as
// empty.
void parseScriptOptions(std::string_view page, ReservationList& items) {
    items.channelValues.clear();
    items.channelTexts.clear();
    items.channelTags.clear();
    readChannelPair(page, "var bcmedia_text    = new Array(", "var bcmedia_value   = new Array(",
                    TagMedia, items);
    const std::pair<const char*, int> arrays[] = {
        {"uva", TagUva}, {"bsa", TagBsa}, {"uvd", TagUvd}, {"bsd", TagBsd}, {"csd", TagCsd},
    };
    for (const auto& [name, tag] : arrays) {
        const SjisString prefix = SjisString("var ") + name;
        readChannelPair(page, prefix + "_ch_text    = new Array(",
                        prefix + "_ch_value   = new Array(", tag, items);
    }

    const std::vector<SjisString> priorities = splitQuotedList(
        withoutBreaks(peekBetween("var rec_priority_value   = new Array(", ");", page)));
    for (int k = 0; k < 3; ++k)
        items.setPriorityValue(k, decodeBasicEntities(valueAt(priorities, k)));

    items.folderTexts = readArray(page, "var hdd_folder_text    = new Array(");
    items.folderValues = readArray(page, "var hdd_folder_value   = new Array(");
    items.genreTexts = readArray(page, "var genre_text    = new Array(");
    items.genreValues = readArray(page, "var genre_value   = new Array(");
    mapChannelCaptions(items);
}

// Returns -1 for anything outside 0..45.
int scriptRatePosition(int recorderPosition) {
    if (recorderPosition < 0 || recorderPosition >= static_cast<int>(kRateMap.size())) return -1;
    return kRateMap[static_cast<size_t>(recorderPosition)];
}

// A position outside the rate names falls back to 0. Rate 2, for example, is looked up at column 5
// of the form codes.
const SjisString& scriptRateCode(int ratePosition) {
    const int position = ratePosition >= 0 && static_cast<size_t>(ratePosition) < rateNames().size()
                             ? ratePosition
                             : 0;
    return optionCode(rateFormCodes(), recorderRateOrder(position));
}

// Missing parts read as 0, so "1,2" gives medium 1, list position 2 and value position 0.
ScriptChannel splitScriptChannel(std::string_view channelValue) {
    KeyedRecord parts;
    parts.splitFields(channelValue);
    auto part = [&parts](int i) { return i < parts.count() ? pageInt(parts[i]) : 0; };
    return {.medium = part(0), .listPosition = part(1), .valuePosition = part(2)};
}

// The fields are pushed in a fixed order, 41 in all, which matches the reserve. The medium indexes
// channelValues for "broadcast", and the value position indexes it again for "channel_no".
std::vector<SjisString> scriptEntryForm(const Reservation& item, const ReservationList& lists) {
    const ScriptChannel channel = splitScriptChannel(item.channelValue);
    std::vector<SjisString> form;
    form.reserve(41);
    auto add = [&form](std::string_view key, std::string_view value) {
        form.push_back(SjisString(key) + "=" + formValue(value));
    };
    add("Decode", "S");
    add("bExec", item.execution ? "ON" : "OFF");
    add("start_form", "");
    add("title_name", item.title);
    add("detail", item.comment);
    add("genre", genreFormValue(item, lists));
    add("enc_type", decimal(item.encoder));
    add("broadcast", valueAt(lists.channelValues, channel.medium));
    add("channel_list", decimal(channel.listPosition));
    add("rec_priority", lists.priorityValue(item.priority));
    add("maiyoubi_type", item.dateTimeStart.mode != 0 ? "1" : "0");
    add("date", item.formDateText());
    add("start_hour", decimal(item.dateTimeStart.hour));
    add("start_minute", decimal(item.dateTimeStart.minute));
    add("end_hour", decimal(item.dateTimeStop.hour));
    add("end_minute", decimal(item.dateTimeStop.minute));
    add("disc", optionCode(mediumCodes(), item.medium));
    add("folder", item.folder);
    add("vrate", scriptRateCode(item.rate));
    add("amode", optionCode(audioCodes(), item.audio));
    add("sport_ext", optionCode(sportExtCodes(), item.sportExt));
    add("title_link", item.titleLink ? "1" : "0");
    add("auto_delete", optionCode(autoDeleteCodes(), item.autoDel ? 1 : 0));
    add("dvdr", optionCode(dvdrCodes(), item.dvdCompatibility));
    add("lVoice", optionCode(lineAudioCodes(), item.audioLine));
    add("edge_left", "0");
    add("aspect", optionCode(aspectCodes(), item.aspect));
    add("bVPerform", item.highRateSaved ? "1" : "0");
    add("bAutoChapter", item.silentCut ? "2" : "0");
    add("MagicChapter", "0");
    add("CM_Chapter", "0");
    add("channel_no", valueAt(lists.channelValues, channel.valuePosition));
    add("edge_left", "0");
    add("dtv_sid", "0");
    add("dtv_nid", "0");
    add("net_link", "0");
    add("add_ch_text", "");
    add("add_ch_value", "");
    add("sport_ext_submit", "1");
    add("title_link_submit", "1");
    add("end_form", "0");
    return form;
}
