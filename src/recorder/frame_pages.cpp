#include "recorder/frame_pages.h"

#include <algorithm>
#include <string>

#include "base/keyed_record.h"
#include "net/page_scanning.h"
#include "records/recorder_models.h"
#include "records/reservation.h"

namespace {

// An empty marker is never found: as an end marker it makes takeBetween a plain cut.
constexpr std::string_view kNoMarker{};

// takeBetween that tells a missing marker: false, and `rest` and `field` untouched, when
// `startMarker` (unless empty) or `endMarker` is not found.
bool takeField(std::string_view startMarker, std::string_view endMarker, std::string_view& rest,
               SjisString& field) {
    std::string_view from = rest;
    if (!startMarker.empty() && cutAfter(startMarker, from) == 0) return false;
    const size_t end = from.find(endMarker);
    if (end == std::string_view::npos) return false;
    field.assign(from.substr(0, end));
    rest = from.substr(end + endMarker.size());
    return true;
}

// Text of the next table cell opened by `startMarker`, its tags removed:
// "<td class=x>NHK<br>総合</td>" gives "NHK総合"; false when the cell is not there.
bool cellText(std::string_view startMarker, std::string_view& rest, SjisString& text) {
    SjisString cellText;
    if (!takeField(startMarker, "/td>", rest, cellText)) return false;
    const std::string_view cell = cellText;
    text.clear();
    // The text between each ">" and the next "<"; text after the last tag has no end.
    for (size_t open = cell.find('>'); open != std::string_view::npos;) {
        const size_t close = cell.find('<', open + 1);
        if (close == std::string_view::npos) break;
        text += decodeBasicEntities(cell.substr(open + 1, close - open - 1));
        open = cell.find('>', close + 1);
    }
    return true;
}

// The 0-based encoder of an "act_R<n>.gif" number: a number outside the model's encoders
// is taken as the nearest one it has (and never overflows on the way).
int encoderFromList(std::string_view number, const RecorderModel& model) {
    int value = 1;
    if (!parseInt(number, value)) value = 1;
    return std::clamp(value, 1, std::max(1, model.encoderMax)) - 1;
}

// One row of the list page from its text; false at the end of the list (an empty slot or
// a row that is not whole).
bool parseRow(std::string_view& rest, const RecorderModel& model, ReservationList& items) {
    SjisString check, title, encoder, channel, date, time, medium, rate, audio;
    if (!takeField("/img/parts/check_", ".gif", rest, check)) return false;
    if (cutAfter("b_proginfo.htm", rest) == 0) return false;
    if (!takeField(">", model.ex5 ? "</A></TD>" : "</a></td>", rest, title)) return false;
    if (model.encoderMax >= 2) {
        // The image lies in the cell after the title; the empty slot's cell has none.
        const std::string_view cell = rest.substr(0, rest.find("/td>"));
        std::string_view image = cell;
        if (takeField("/act_R", ".gif", image, encoder))
            rest.remove_prefix(cell.size() - image.size());
    }
    if (!cellText(model.ex5 ? "<TD" : "<td", rest, channel)) return false;
    if (channel.empty() || channel == "---") return false;
    if (!cellText("<td", rest, date) || !cellText("<td", rest, time) ||
        !cellText("<td", rest, medium) || !cellText("<td", rest, rate) ||
        !cellText("<td", rest, audio))
        return false;

    Reservation& item = items.add();
    item.execution = check == "on";
    item.title = removeBrTags(decodeBasicEntities(title));
    item.channelText = channel;
    item.setDateFromList(date);
    item.setTimesFromList(time);
    item.setMediumName(medium);
    item.setRateName(rate);
    item.setAudioName(audio);
    item.encoder = encoderFromList(encoder, model);
    return true;
}

// A select option's value: cut before " selected", then the text inside the first two
// double quotes when it is quoted.
SjisString optionValue(SjisString value, bool& selected) {
    const size_t p = value.find(" selected");
    selected = p != SjisString::npos;
    if (selected) value.resize(p);
    if (!value.empty() && value.front() == '"')
        return decodeBasicEntities(peekBetween("\"", "\"", value));
    return decodeBasicEntities(value);
}

std::uint8_t selectedPosition(std::string_view page, std::string_view name, bool quoted,
                              bool secondStyle, const std::vector<SjisString>& codes) {
    return static_cast<std::uint8_t>(
        codePosition(codes, selectedValue(page, name, quoted, secondStyle)));
}

SjisString genreRegion(std::string_view page, const RecorderModel& model, bool options) {
    if (model.netNaviVersion >= 2)
        return peekBetween(options ? " name=genre" : "name=genre", "</select>", page);
    return peekBetween("<select name=\"genre\"", "</select>", page);
}

SjisString channelRegion(std::string_view page, const RecorderModel& model) {
    return peekBetween(model.netNaviVersion >= 2 ? "name=channel" : "name=\"channel\"", "</select>",
                       page);
}

// The first style: options of the select named `name`, the one written "selected>".
SjisString selectedValueFirstStyle(std::string_view page, std::string_view name, bool quoted) {
    const SjisString start =
        quoted ? "<select name=\"" + SjisString(name) + "\"" : "<select name=" + SjisString(name);
    std::string_view rest = page;
    // Without the select there is nothing to choose from (rather than the options of
    // whichever select comes first).
    if (cutAfter(start, rest) == 0) return {};
    const SjisString regionText = takeBetween(kNoMarker, "</select>", rest);
    std::string_view region = regionText;
    for (;;) {
        const SjisString optionText = takeBetween("<option value=", "</option>", region);
        if (optionText.empty()) return {};
        std::string_view option = optionText;
        SjisString value = takeBetween("\"", "\"", option);
        if (option.find("selected>") != std::string_view::npos) return decodeBasicEntities(value);
    }
}

// The part of the first select (opened by `open`) that carries "name=" + name, from the
// name on; "" when none does.
SjisString namedSelect(std::string_view page, std::string_view open, std::string_view close,
                       std::string_view name) {
    const SjisString nameMarker = "name=" + SjisString(name);
    std::string_view rest = page;
    while (rest.find(open) != std::string_view::npos) {
        SjisString select;
        // An unclosed select ends the search, or each later one would look for the end again.
        if (!takeField(open, close, rest, select)) return {};
        SjisString after = peekBetween(nameMarker, kNoMarker, select);
        if (!after.empty()) return after;
    }
    return {};
}

// The second style: the select found by its unquoted name, lower-case or upper-case tags.
SjisString selectedValueSecondStyle(std::string_view page, std::string_view name) {
    SjisString selectText = namedSelect(page, "<select ", "</select>", name);
    if (selectText.empty()) selectText = namedSelect(page, "<SELECT ", "</SELECT>", name);
    std::string_view select = selectText;

    SjisString optionText = peekBetween("<option value=", "</option>", select);
    while (!optionText.empty()) {
        std::string_view option = optionText;
        SjisString value = takeBetween("\"", "\"", option);
        if (option.find("selected>") != std::string_view::npos) return decodeBasicEntities(value);
        optionText = takeBetween("<option value=", "</option>", select);
    }
    optionText = peekBetween("<OPTION value=", "</OPTION>", select);
    while (!optionText.empty()) {
        SjisString value = textBefore(" ", optionText);
        if (optionText.find("selected>") != SjisString::npos) return decodeBasicEntities(value);
        optionText = takeBetween("<OPTION value=", "</OPTION>", select);
    }
    return {};
}

SjisString decimal(int value) { return std::to_string(value); }

}  // namespace

int pageInt(std::string_view text) {
    int value = 0;
    return parseInt(text, value) ? value : 0;
}

SjisString removeBrTags(std::string_view text) {
    SjisString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && i + 3 < text.size() && (text[i + 1] == 'b' || text[i + 1] == 'B') &&
            (text[i + 2] == 'r' || text[i + 2] == 'R') && text[i + 3] == '>') {
            i += 3;
            continue;
        }
        out += text[i];
    }
    return out;
}

const SjisString& optionCode(const std::vector<SjisString>& codes, int position) {
    return codes.at(position >= 0 && static_cast<size_t>(position) < codes.size()
                        ? static_cast<size_t>(position)
                        : 0);
}

int codePosition(const std::vector<SjisString>& codes, std::string_view code) {
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return static_cast<int>(i);
    return 0;
}

int parseFrameNumber(std::string_view page) {
    std::string_view rest = page;
    cutAfter(" scrolling=\"no\">", rest);
    takeBetween("\"sub\"", kNoMarker, rest);
    return pageInt(takeBetween("<frame src=\"/program/", "/program.htm", rest));
}

SjisString frameListRowMarker(int row) {
    SjisString number = decimal(row);
    if (number.size() > 2) number.erase(0, number.size() - 2);
    return "valign=\"middle\" width=\"18\" class=\"text\">" + number + "</td>";
}

void parseFrameList(std::string_view page, const RecorderModel& model, ReservationList& items) {
    items.clear();
    // Each row is read from its own text, up to the next row's marker: a row with a
    // missing field ends the list rather than taking it from a later row, and no marker
    // is looked for twice.
    std::string_view rest = page;
    if (cutAfter(frameListRowMarker(1), rest) == 0) return;
    for (int row = 1;; ++row) {
        const SjisString next = frameListRowMarker(row + 1);
        const size_t end = rest.find(next);
        std::string_view text = rest.substr(0, end);
        if (!parseRow(text, model, items) || end == std::string_view::npos) return;
        rest.remove_prefix(end + next.size());
    }
}

bool parseFrameDetail(std::string_view page, const RecorderModel& model, Reservation& item) {
    {
        const SjisString regionText = peekBetween("function setFolder(code){", "</script>", page);
        std::string_view region = regionText;
        cutAfter("if (code==\"0\"){", region);
        cutAfter("if (code==", region);
        cutAfter("onLoadFolder", region);
        item.folder = peekScriptString(".value==\"", region);
    }
    {
        const SjisString regionText = genreRegion(page, model, false);
        std::string_view region = regionText;
        // The genre is kept as the option's position, as the script pages give it: the
        // entry form posts the option value at that position.
        for (int position = 0;; ++position) {
            const SjisString value = takeBetween("<option value=\"", "\"", region);
            if (value.empty()) break;
            if (region.substr(0, 10) == " selected>") item.genre = position;
            takeBetween(">", "<", region);
        }
    }
    {
        const SjisString regionText = channelRegion(page, model);
        std::string_view region = regionText;
        for (;;) {
            const SjisString optionText = takeBetween("<option", "option>", region);
            std::string_view option = optionText;
            SjisString value = takeBetween("value=", ">", option);
            if (value.empty()) break;
            bool selected = false;
            value = optionValue(std::move(value), selected);
            if (selected) item.channelValue = value;
        }
    }
    const bool second = model.netNaviSelectStyle != 0;
    item.dvdCompatibility =
        selectedPosition(page, "dvdr", model.netNaviVersion < 2, second, dvdrCodes());
    item.aspect = selectedPosition(page, "aspect", true, second, aspectCodes());
    item.audioAutoChapter =
        selectedPosition(page, "bAudioAutoChapter", true, second, audioChapterCodes());
    item.audioLine = selectedPosition(page, "lVoice", true, second, lineAudioCodes());
    item.dvdChChapter = selectedPosition(page, "bDvdAutoChapter", true, second, dvdChapterCodes());
    if (model.netNaviVersion != 0) {
        const SjisString region = peekBetween("<textarea name=detail", "</p>", page);
        item.comment = decodeBasicEntities(peekBetween("</SCRIPT>\r\n", "<", region));
    } else {
        const SjisString region = peekBetween("<textarea name=\"detail\"", "</p>", page);
        item.comment = decodeBasicEntities(peekBetween(">", "<", region));
    }
    item.hasDetail = true;
    return !item.channelValue.empty();
}

SjisString selectedValue(std::string_view page, std::string_view name, bool quoted,
                         bool secondStyle) {
    return secondStyle ? selectedValueSecondStyle(page, name)
                       : selectedValueFirstStyle(page, name, quoted);
}

void parseFrameOptions(std::string_view page, const RecorderModel& model, ReservationList& items) {
    items.folderTexts.clear();
    items.folderValues.clear();
    {
        const SjisString region = peekBetween("function setFolder(code){", "</script>", page);
        const SjisString blockText = peekBetween("if (code==\"0\"){", "}\r", region);
        std::string_view block = blockText;
        for (;;) {
            if (cutAfter("].text=", block) == 0) break;
            SjisString text = takeScriptString(block);
            if (text.empty()) break;
            items.folderTexts.push_back(std::move(text));
            cutAfter(".value=", block);
            items.folderValues.push_back(takeScriptString(block));
        }
    }
    items.genreValues.clear();
    items.genreTexts.clear();
    {
        const SjisString regionText = genreRegion(page, model, true);
        std::string_view region = regionText;
        for (;;) {
            SjisString value = takeBetween("<option value=\"", "\"", region);
            if (value.empty()) break;
            items.genreValues.push_back(decodeBasicEntities(value));
            items.genreTexts.push_back(decodeBasicEntities(takeBetween(">", "<", region)));
        }
    }
    items.channelValues.clear();
    items.channelTexts.clear();
    items.channelTags.clear();
    {
        const SjisString regionText = channelRegion(page, model);
        std::string_view region = regionText;
        for (;;) {
            const SjisString optionText = takeBetween("<option", "option>", region);
            std::string_view option = optionText;
            cutAfter("<option", option);
            SjisString value = takeBetween("value=", ">", option);
            if (value.empty()) break;
            bool selected = false;
            items.channelValues.push_back(optionValue(std::move(value), selected));
            SjisString caption = textBefore("<", option);
            std::erase(caption, ' ');
            items.channelTexts.push_back(decodeBasicEntities(caption));
            items.channelTags.push_back(0);
        }
    }
    mapChannelCaptions(items);
}

void mapChannelCaptions(ReservationList& items) {
    const size_t count = std::min(items.channelTexts.size(), items.channelValues.size());
    for (int i = 0; i < items.count(); ++i) {
        Reservation& item = items.items(i);
        for (size_t j = 0; j < count; ++j) {
            if (items.channelTexts[j] != item.channelText) continue;
            item.channelNumber = pageInt(items.channelValues[j]);
            break;
        }
    }
}

SjisString formValue(std::string_view value) {
    SjisString out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '&':
                out += "%26";
                break;
            case '=':
                out += "%3D";
                break;
            case '%':
                out += "%25";
                break;
            case '+':
                out += "%2B";
                break;
            default:
                out += c;
        }
    }
    return out;
}

SjisString genreFormValue(const Reservation& item, const ReservationList& lists) {
    // A genre the mapping could not find is -1: posted as a number, never used as an index.
    if (item.genre >= 0 && static_cast<size_t>(item.genre) < lists.genreValues.size())
        return lists.genreValues[static_cast<size_t>(item.genre)];
    return decimal(item.genre);
}

std::vector<SjisString> frameEntryForm(const Reservation& item, const RecorderModel& model,
                                       const ReservationList& lists) {
    std::vector<SjisString> form;
    form.reserve(28);
    auto add = [&form](std::string_view key, std::string_view value) {
        form.push_back(SjisString(key) + "=" + formValue(value));
    };
    add("Decode", "S");
    add("bExec", item.execution ? "ON" : "OFF");
    add("title_name", item.title);
    add("genre", genreFormValue(item, lists));
    add("channel", item.channelValue);
    add("date", item.formDateText());
    add("start_hour", decimal(item.dateTimeStart.hour));
    add("start_minute", decimal(item.dateTimeStart.minute));
    // An encoder number from a file may be anything: the nearest encoder the model has.
    if (model.encoderMax > 1)
        add("enc_type", decimal(std::clamp(item.encoder, 0, model.encoderMax - 1) + 1));
    add("end_hour", decimal(item.dateTimeStop.hour));
    add("end_minute", decimal(item.dateTimeStop.minute));
    add("disc", optionCode(mediumCodes(), item.medium));
    add("vrate", optionCode(rateCodes(), item.rate));
    add("amode", optionCode(audioCodes(), item.audio));
    add("gcode_name", "");
    add("dvdr", optionCode(dvdrCodes(), item.dvdCompatibility));
    add("aspect", optionCode(aspectCodes(), item.aspect));
    add("bVPerform", item.highRateSaved ? "1" : "0");
    add("bAutoChapter", item.silentCut ? "2" : "0");
    if (model.audioAutoChapter)
        add("bAudioAutoChapter", optionCode(audioChapterCodes(), item.audioAutoChapter));
    if (model.folder) add("folder", item.folder);
    add("bDvdAutoChapter", optionCode(dvdChapterCodes(), item.dvdChChapter));
    add("lVoice", optionCode(lineAudioCodes(), item.audioLine));
    add("detail", item.comment);
    add("dtv_sid", "0");
    add("dtv_nid", "0");
    add("net_link", "0");
    add("end_form", "0");
    return form;
}
