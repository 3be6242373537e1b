#include "recorder/frame_pages.h"

#include <algorithm>
#include <string>

#include "net/page_scanning.h"
#include "records/reservation.h"
#include "base/keyed_record.h"
#include "records/recorder_models.h"

namespace {

// An empty marker is never found: as an end marker it makes TakeBetween a plain cut.
constexpr std::string_view kNoMarker{};

// Text of the next table cell opened by `startMarker`, its tags removed:
// "<td class=x>NHK<br>総合</td>" gives "NHK総合".
SjisString CellText(std::string_view startMarker, std::string_view& rest) {
    const SjisString cellText = TakeBetween(startMarker, "/td>", rest);
    std::string_view cell = cellText;
    SjisString text;
    while (!cell.empty() && cell.find('>') != std::string_view::npos)
        text += TakeBetween(">", "<", cell);
    return text;
}

// One row of the list page from `rest`; false at the end of the list (an empty slot).
bool ParseRow(std::string_view& rest, const TRdDefineItem& model, TRdScheduleItems& items) {
    if (rest.empty()) return false;
    const SjisString check = TakeBetween("/img/parts/check_", ".gif", rest);
    CutAfter("b_proginfo.htm", rest);
    const SjisString title = TakeBetween(">", model.Ex5 ? "</A></TD>" : "</a></td>", rest);
    const SjisString encoder = model.EncoderMax >= 2 ? TakeBetween("/act_R", ".gif", rest) : "";
    const SjisString channel = CellText(model.Ex5 ? "<TD" : "<td", rest);
    if (channel.empty() || channel == "---") return false;
    const SjisString date = CellText("<td", rest);
    const SjisString time = CellText("<td", rest);
    const SjisString medium = CellText("<td", rest);
    const SjisString rate = CellText("<td", rest);
    const SjisString audio = CellText("<td", rest);

    TRdSchedulelItem& item = items.Add();
    item.Execution = check == "on";
    item.Title = RemoveBrTags(title);
    item.ChannelText = channel;
    item.SetDateFromList(date);
    item.SetTimesFromList(time);
    item.SetMediumName(medium);
    item.SetRateName(rate);
    item.SetAudioName(audio);
    int encoderNo = 1;
    if (!ParseInt(encoder, encoderNo)) encoderNo = 1;
    item.EncodeNo = encoderNo - 1;
    return true;
}

// A select option's value: cut before " selected", then the text inside the first two
// double quotes when it is quoted.
SjisString OptionValue(SjisString value, bool& selected) {
    const size_t p = value.find(" selected");
    selected = p != SjisString::npos;
    if (selected) value.resize(p);
    if (!value.empty() && value.front() == '"') return PeekBetween("\"", "\"", value);
    return value;
}

std::uint8_t SelectedPosition(std::string_view page, std::string_view name, bool quoted,
                              bool secondStyle, const std::vector<SjisString>& codes) {
    return static_cast<std::uint8_t>(
        CodePosition(codes, SelectedValue(page, name, quoted, secondStyle)));
}

SjisString GenreRegion(std::string_view page, const TRdDefineItem& model, bool options) {
    if (model.NetNaviVer >= 2)
        return PeekBetween(options ? " name=genre" : "name=genre", "</select>", page);
    return PeekBetween("<select name=\"genre\"", "</select>", page);
}

SjisString ChannelRegion(std::string_view page, const TRdDefineItem& model) {
    return PeekBetween(model.NetNaviVer >= 2 ? "name=channel" : "name=\"channel\"", "</select>",
                       page);
}

// The first style: options of the select named `name`, the one written "selected>".
SjisString SelectedValueFirstStyle(std::string_view page, std::string_view name, bool quoted) {
    const SjisString start =
        quoted ? "<select name=\"" + SjisString(name) + "\"" : "<select name=" + SjisString(name);
    std::string_view rest = page;
    // Without the select there is nothing to choose from (rather than the options of
    // whichever select comes first).
    if (CutAfter(start, rest) == 0) return {};
    const SjisString regionText = TakeBetween(kNoMarker, "</select>", rest);
    std::string_view region = regionText;
    for (;;) {
        const SjisString optionText = TakeBetween("<option value=", "</option>", region);
        if (optionText.empty()) return {};
        std::string_view option = optionText;
        SjisString value = TakeBetween("\"", "\"", option);
        if (option.find("selected>") != std::string_view::npos) return value;
    }
}

// The part of the first select (opened by `open`) that carries "name=" + name, from the
// name on; "" when none does.
SjisString NamedSelect(std::string_view page, std::string_view open, std::string_view close,
                       std::string_view name) {
    const SjisString nameMarker = "name=" + SjisString(name);
    std::string_view rest = page;
    while (rest.find(open) != std::string_view::npos) {
        const SjisString select = TakeBetween(open, close, rest);
        SjisString after = PeekBetween(nameMarker, kNoMarker, select);
        if (!after.empty()) return after;
    }
    return {};
}

// The second style: the select found by its unquoted name, lower-case or upper-case tags.
SjisString SelectedValueSecondStyle(std::string_view page, std::string_view name) {
    SjisString selectText = NamedSelect(page, "<select ", "</select>", name);
    if (selectText.empty()) selectText = NamedSelect(page, "<SELECT ", "</SELECT>", name);
    std::string_view select = selectText;

    SjisString optionText = PeekBetween("<option value=", "</option>", select);
    while (!optionText.empty()) {
        std::string_view option = optionText;
        SjisString value = TakeBetween("\"", "\"", option);
        if (option.find("selected>") != std::string_view::npos) return value;
        optionText = TakeBetween("<option value=", "</option>", select);
    }
    optionText = PeekBetween("<OPTION value=", "</OPTION>", select);
    while (!optionText.empty()) {
        SjisString value = TextBefore(" ", optionText);
        if (optionText.find("selected>") != SjisString::npos) return value;
        optionText = TakeBetween("<OPTION value=", "</OPTION>", select);
    }
    return {};
}

SjisString Decimal(int value) { return std::to_string(value); }

}  // namespace

int PageInt(std::string_view text) {
    int value = 0;
    return ParseInt(text, value) ? value : 0;
}

SjisString RemoveBrTags(std::string_view text) {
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

const SjisString& OptionCode(const std::vector<SjisString>& codes, int position) {
    return codes.at(position >= 0 && static_cast<size_t>(position) < codes.size()
                        ? static_cast<size_t>(position)
                        : 0);
}

int CodePosition(const std::vector<SjisString>& codes, std::string_view code) {
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return static_cast<int>(i);
    return 0;
}

int ParseRdFrameNo(std::string_view page) {
    std::string_view rest = page;
    CutAfter(" scrolling=\"no\">", rest);
    TakeBetween("\"sub\"", kNoMarker, rest);
    return PageInt(TakeBetween("<frame src=\"/program/", "/program.htm", rest));
}

SjisString RdListRowMarker(int row) {
    SjisString number = Decimal(row);
    if (number.size() > 2) number.erase(0, number.size() - 2);
    return "valign=\"middle\" width=\"18\" class=\"text\">" + number + "</td>";
}

void ParseRdList(std::string_view page, const TRdDefineItem& model, TRdScheduleItems& items) {
    items.Clear();
    std::string_view rest = page;
    for (int row = 1;; ++row) {
        TakeBetween(RdListRowMarker(row), kNoMarker, rest);
        if (!ParseRow(rest, model, items)) return;
    }
}

bool ParseRdDetail(std::string_view page, const TRdDefineItem& model, TRdSchedulelItem& item) {
    {
        const SjisString regionText = PeekBetween("function setFolder(code){", "</script>", page);
        std::string_view region = regionText;
        CutAfter("if (code==\"0\"){", region);
        CutAfter("if (code==", region);
        CutAfter("onLoadFolder", region);
        item.Folder = PeekBetween(".value==\"", "\"", region);
    }
    {
        const SjisString regionText = GenreRegion(page, model, false);
        std::string_view region = regionText;
        for (;;) {
            const SjisString value = TakeBetween("<option value=\"", "\"", region);
            if (value.empty()) break;
            if (region.substr(0, 10) == " selected>") item.Genre = PageInt(value);
            TakeBetween(">", "<", region);
        }
    }
    {
        const SjisString regionText = ChannelRegion(page, model);
        std::string_view region = regionText;
        for (;;) {
            const SjisString optionText = TakeBetween("<option", "option>", region);
            std::string_view option = optionText;
            SjisString value = TakeBetween("value=", ">", option);
            if (value.empty()) break;
            bool selected = false;
            value = OptionValue(std::move(value), selected);
            if (selected) item.ChannelStr = value;
        }
    }
    const bool second = model.NetNaviSelectStyle != 0;
    item.RecDvdr = SelectedPosition(page, "dvdr", model.NetNaviVer < 2, second, DvdrCodes());
    item.Aspect = SelectedPosition(page, "aspect", true, second, AspectCodes());
    item.AudioAutoChapter =
        SelectedPosition(page, "bAudioAutoChapter", true, second, AudioChapterCodes());
    item.AudioLine = SelectedPosition(page, "lVoice", true, second, LineAudioCodes());
    item.DvdChChapter = SelectedPosition(page, "bDvdAutoChapter", true, second, DvdChapterCodes());
    if (model.NetNaviVer != 0) {
        const SjisString region = PeekBetween("<textarea name=detail", "</p>", page);
        item.Comment = PeekBetween("</SCRIPT>\r\n", "<", region);
    } else {
        const SjisString region = PeekBetween("<textarea name=\"detail\"", "</p>", page);
        item.Comment = PeekBetween(">", "<", region);
    }
    item.HasDetail = true;
    return !item.ChannelStr.empty();
}

SjisString SelectedValue(std::string_view page, std::string_view name, bool quoted,
                         bool secondStyle) {
    return secondStyle ? SelectedValueSecondStyle(page, name)
                       : SelectedValueFirstStyle(page, name, quoted);
}

void ParseRdOptions(std::string_view page, const TRdDefineItem& model, TRdScheduleItems& items) {
    items.FolderTexts.clear();
    items.FolderValues.clear();
    {
        const SjisString region = PeekBetween("function setFolder(code){", "</script>", page);
        const SjisString blockText = PeekBetween("if (code==\"0\"){", "}\r", region);
        std::string_view block = blockText;
        for (;;) {
            SjisString text = TakeBetween("].text=\"", "\"", block);
            if (text.empty()) break;
            items.FolderTexts.push_back(std::move(text));
            items.FolderValues.push_back(TakeBetween(".value=\"", "\"", block));
        }
    }
    items.GenreValues.clear();
    items.GenreTexts.clear();
    {
        const SjisString regionText = GenreRegion(page, model, true);
        std::string_view region = regionText;
        for (;;) {
            SjisString value = TakeBetween("<option value=\"", "\"", region);
            if (value.empty()) break;
            items.GenreValues.push_back(std::move(value));
            items.GenreTexts.push_back(TakeBetween(">", "<", region));
        }
    }
    items.ChannelValues.clear();
    items.ChannelTexts.clear();
    items.ChannelTags.clear();
    {
        const SjisString regionText = ChannelRegion(page, model);
        std::string_view region = regionText;
        for (;;) {
            const SjisString optionText = TakeBetween("<option", "option>", region);
            std::string_view option = optionText;
            CutAfter("<option", option);
            SjisString value = TakeBetween("value=", ">", option);
            if (value.empty()) break;
            bool selected = false;
            items.ChannelValues.push_back(OptionValue(std::move(value), selected));
            SjisString caption = TextBefore("<", option);
            std::erase(caption, ' ');
            items.ChannelTexts.push_back(std::move(caption));
            items.ChannelTags.push_back(0);
        }
    }
    MapChannelCaptions(items);
}

void MapChannelCaptions(TRdScheduleItems& items) {
    const size_t count = std::min(items.ChannelTexts.size(), items.ChannelValues.size());
    for (int i = 0; i < items.Count(); ++i) {
        TRdSchedulelItem& item = items.Items(i);
        for (size_t j = 0; j < count; ++j) {
            if (items.ChannelTexts[j] != item.ChannelText) continue;
            item.ChannelNo = PageInt(items.ChannelValues[j]);
            break;
        }
    }
}

SjisString FormValue(std::string_view value) {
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

SjisString GenreFormValue(const TRdSchedulelItem& item, const TRdScheduleItems& lists) {
    // A genre the mapping could not find is -1: posted as a number, never used as an index.
    if (item.Genre >= 0 && static_cast<size_t>(item.Genre) < lists.GenreValues.size())
        return lists.GenreValues[static_cast<size_t>(item.Genre)];
    return Decimal(item.Genre);
}

std::vector<SjisString> RdEntryForm(const TRdSchedulelItem& item, const TRdDefineItem& model,
                                    const TRdScheduleItems& lists) {
    std::vector<SjisString> form;
    form.reserve(28);
    auto add = [&form](std::string_view key, std::string_view value) {
        form.push_back(SjisString(key) + "=" + FormValue(value));
    };
    add("Decode", "S");
    add("bExec", item.Execution ? "ON" : "OFF");
    add("title_name", item.Title);
    add("genre", GenreFormValue(item, lists));
    add("channel", item.ChannelStr);
    add("date", item.FormDateText());
    add("start_hour", Decimal(item.DateTimeStart.Hou));
    add("start_minute", Decimal(item.DateTimeStart.Min));
    if (model.EncoderMax > 1) add("enc_type", Decimal(item.EncodeNo + 1));
    add("end_hour", Decimal(item.DateTimeStop.Hou));
    add("end_minute", Decimal(item.DateTimeStop.Min));
    add("disc", OptionCode(MediumCodes(), item.RecMedhia));
    add("vrate", OptionCode(RateCodes(), item.RecRate));
    add("amode", OptionCode(AudioCodes(), item.RecAudio));
    add("gcode_name", "");
    add("dvdr", OptionCode(DvdrCodes(), item.RecDvdr));
    add("aspect", OptionCode(AspectCodes(), item.Aspect));
    add("bVPerform", item.HighRateSaved ? "1" : "0");
    add("bAutoChapter", item.SilentCut ? "2" : "0");
    if (model.AudioAutoChapter)
        add("bAudioAutoChapter", OptionCode(AudioChapterCodes(), item.AudioAutoChapter));
    if (model.Folder) add("folder", item.Folder);
    add("bDvdAutoChapter", OptionCode(DvdChapterCodes(), item.DvdChChapter));
    add("lVoice", OptionCode(LineAudioCodes(), item.AudioLine));
    add("detail", item.Comment);
    add("dtv_sid", "0");
    add("dtv_nid", "0");
    add("net_link", "0");
    add("end_form", "0");
    return form;
}
