/*
 * Reads programme sheets of the two CS guide sites, one channel and one day per request, into the
 * reader's items. CsReader drives the walk: step, called repeatedly, does nothing while a request
 * is out, a cancel is pending or the backoff pauses; otherwise it resends a failed page or
 * requests the page for the current list index and position. On a parsed page, nextPage moves to
 * the next channel, and after the last channel to the next day at index 0. loadState and saveState
 * keep position and index under keys per kind. CsAnalogReader fetches with GET and scans span
 * cells; CsDigitalReader sends a form with PUT and scans groups of three table cells.
 */
#include "guide/cs_readers.h"

#include "base/sjis_text.h"
#include "net/page_scanning.h"

namespace {

// `text` up to the next `marker`, or all of it.
std::string_view upToNext(std::string_view marker, std::string_view text) {
    // find returns npos when the marker is absent, and substr(0, npos) is then the whole text.
    return text.substr(0, text.find(marker));
}

constexpr std::string_view kTimeCell = "<td align=\"left\"><span class";
constexpr std::string_view kTitleCell = "<div align=\"left\"><span class=";
constexpr std::string_view kSheetStart = "<!--program sheet table starts here -->";
constexpr std::string_view kSheetEnd = "<!--program sheet table ends here -->";

// Unpadded month-day-year: 2006-12-06 gives "12-6-2006".
SjisString dateText(const FieldDateTime& day) {
    return std::to_string(day.month) + "-" + std::to_string(day.day) + "-" +
           std::to_string(day.year);
}

// A decimal hour (0-23) or minute (0-59); -1 when the text is not one.
int timeValue(std::string_view text, int limit) {
    int value = 0;
    // The range check turns "24" for an hour (limit 23) into -1, as it does text that is not a
    // number.
    if (!parseInt(text, value) || value < 0 || value > limit) return -1;
    return value;
}

SjisString replaceAll(SjisString text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains `from` cannot
    // loop.
    for (size_t p = text.find(from); p != SjisString::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// Without leading and trailing blanks and control characters (Shift-JIS trail bytes
// are never in that range, so bytes will do).
SjisString trimControls(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return SjisString(text);
}

const SjisString& offAir() {
    static const SjisString text = J("休止");
    return text;
}

}  // namespace

// Channel 300 on 2006-12-06 gives "list=300&list=201&FROM=12-6-2006&x=87&y=14".
SjisString csAnalogQuery(int channelNumber, const FieldDateTime& day) {
    return "list=" + std::to_string(channelNumber) + "&list=201&FROM=" + dateText(day) +
           "&x=87&y=14";
}

SjisString csDigitalForm(int channelNumber, const FieldDateTime& day) {
    static const SjisString submit = J(" 表 示 ");
    return "&list=" + std::to_string(channelNumber) + "&FROM=" + dateText(day) +
           "&submit=" + submit;
}

CsReader::CsReader(const GuideReaderLinks& links, SjisString siteName, int kind, Keys keys,
                   bool convertEuc)
    : GuideReader(links, 1, std::move(siteName)),
      http_(std::make_unique<HttpClient>(links.dispatcher)),
      kind_(kind),
      keys_(keys) {
    // The analogue reader passes true here and the digital reader false.
    http_->setConvertEuc(convertEuc);
    http_->onReceive = [this](HttpClient&, const SjisString& text) { pageReceived(text); };
    http_->onError = [this](HttpClient&) { pageFailed(); };
}

CsReader::~CsReader() = default;

void CsReader::step() {
    // The order matters. An outstanding request blocks everything. A cancel is consumed once,
    // costing one idle step. A pending retry resends the same page without preparePage, so
    // retryCount_ keeps growing instead of being reset.
    if (waiting_) return;
    if (cancelRequested_) {
        cancelRequested_ = false;
        return;
    }
    if (backoff_.pausing()) return;
    if (retryPending_) {
        retryPending_ = false;
        ++retryCount_;
        waiting_ = true;
        send();
        return;
    }
    requestPage();
}

void CsReader::requestPage() {
    clampToToday();  // a reader left behind by the clock (a failing site) goes on today
    // Once the position reaches endBound, or no channel is selected, every step does nothing until
    // the state changes.
    if (position_.compare(endBound) >= 0 || channels_.count() == 0) return;
    // A stored index may be beyond a channel list that has shrunk since.
    if (listIndex_ < 0 || listIndex_ >= channels_.count()) listIndex_ = 0;
    waiting_ = true;
    startPage(channels_.item(listIndex_).sourceNumber, position_);
}

// Returns true when the walk wraps to a new day. With 3 channels and index 2, the index becomes 0
// and the position moves one day on.
bool CsReader::nextPage() {
    ++listIndex_;
    if (listIndex_ < channels_.count()) return false;
    listIndex_ = 0;
    position_.incDays(1);
    return true;
}

void CsReader::startFromToday() {
    retryPending_ = false;
    listIndex_ = 0;
    position_.setToGuideDayStart(links_.now);
}

void CsReader::cancel() {
    cancelRequested_ = true;
    retryPending_ = false;
}

bool CsReader::usesChannel(const Channel& channel) const {
    return kind_ == kKindCsAnalog ? channel.useCsAnalog != 0 : channel.useCsDigital != 0;
}

void CsReader::buildChannelList() {
    channels_.clear();
    for (int i = 0; i < links_.channels.count(); ++i) {
        const Channel& channel = links_.channels.item(i);
        // Only visible channels of this reader's kind are walked; the list changes only when this
        // is called again.
        if (usesChannel(channel) && channel.visible) channels_.add().assign(channel);
    }
}

// A missing key or an unreadable date keeps the current position. A stored date always restarts at
// the first guide slot hour with minute 0. The result is always true.
bool CsReader::loadState(const KeyedRecord& state) {
    if (state.indexOfKey(keys_.position) >= 0) {
        try {
            ProgrammeTime stored;
            stored.setDateTime(state.readDateTime(keys_.position, DateTime{}));
            stored.hour = GuideSlotHours.front();  // a day is read from its 04:00
            stored.minute = 0;
            position_.assign(stored);
        } catch (const ConvertError&) {
            // unreadable: keep the position
        }
    }
    // The index is read even without a stored position; clampToToday may then reset it to 0.
    listIndex_ = state.readInteger(keys_.index, 0);
    clampToToday();
    return true;
}

void CsReader::clampToToday() {
    ProgrammeTime today;
    today.setToGuideDayStart(links_.now);
    // A position of today or later is kept as it is.
    if (position_.compare(today) >= 0) return;
    // Past days are of no use, and the channel index belonged to that day.
    position_.assign(today);
    listIndex_ = 0;
}

bool CsReader::saveState(KeyedRecord& state) const {
    try {
        // If the position cannot be converted, nothing is written and false is returned, so the
        // index is never saved without its date.
        state.writeDateTime(keys_.position, position_.toDateTime());
    } catch (const ConvertError&) {
        return false;
    }
    state.writeInteger(keys_.index, listIndex_);
    return true;
}

void CsReader::preparePage(int channelNumber, const ProgrammeTime& day) {
    // The retry count is reset only here, when a new page starts, not by the resend in step.
    retryCount_ = 0;
    items.clear();
    droppedEpisodes_ = 0;
    droppedProgrammes_ = 0;
    pageDate_.assign(day);
    sheetChannelNumber_ = channelNumber;
    previousStartHour_ = -1;
    rowRead_ = false;
    // Prefer a channel of this guide: another kind may use the same number.
    int first = -1;
    int own = -1;
    // The loop stops at the first channel of this reader's kind. With [digital 300, analogue 300],
    // the analogue reader gets first 0 and own 1, so index 1. Without any match, channel index 0
    // is used.
    for (int i = 0; i < links_.channels.count() && own < 0; ++i) {
        const Channel& channel = links_.channels.item(i);
        if (channel.sourceNumber != channelNumber) continue;
        if (first < 0) first = i;
        if (usesChannel(channel)) own = i;
    }
    pageChannelIndex_ = own >= 0 ? own : first >= 0 ? first : 0;
}

void CsReader::startPage(int channelNumber, const ProgrammeTime& day) {
    preparePage(channelNumber, day);
    send();
}

void CsReader::pageFailed() {
    doMessage(siteName() + J("のデータ受信に失敗"));
    waiting_ = false;
    backoff_.failed();
    // retryCount_ counts resends, so a page gets the first send plus kTries - 1 retries before
    // doError.
    if (retryCount_ >= kTries - 1) {
        retryPending_ = false;
        doError();
        return;
    }
    retryPending_ = !cancelRequested_;  // a cancelled sheet is not tried again
}

void CsReader::pageReceived(const SjisString& text) {
    doMessage(siteName() + J("のデータを受信"));
    // A page that fails to parse is neither advanced past nor marked for retry: the next step asks
    // for it afresh through requestPage.
    bool parsed = parsePage(text);
    if (parsed) reportDropped(droppedEpisodes_, droppedProgrammes_);
    if (parsed)
        backoff_.succeeded();
    else
        backoff_.failed();
    if (parsed && !cancelRequested_) {
        doPageDone();
        nextPage();
    }
    // Cleared last, so step cannot send again before this page's handling is complete.
    waiting_ = false;
}

std::unique_ptr<Programme> CsReader::newProgramme() const {
    auto p = std::make_unique<Programme>();
    // The page date at 00:00; addProgramme sets the real hours and minutes.
    p->dateTimeStart.setFields(pageDate_.year, pageDate_.month, pageDate_.day, 0, 0);
    p->dateTimeStop.assign(p->dateTimeStart);
    p->channel = pageChannelIndex_;
    return p;
}

void CsReader::addProgramme(Programme& p, int startHour, int startMinute, int stopHour,
                            int stopMinute) {
    p.dateTimeStart.hour = startHour;
    p.dateTimeStart.minute = startMinute;
    p.dateTimeStop.hour = stopHour;
    p.dateTimeStop.minute = stopMinute;
    const bool firstRow = !rowRead_;
    rowRead_ = true;
    // A stop hour below the start hour means the programme ends after midnight, for example
    // 23:30-00:30.
    const bool crossesMidnight = stopHour < startHour;
    // On a 12-6 sheet, an opening row 23:00-01:00 becomes 12-5 23:00 to 12-6 01:00. A later row
    // 22:00-01:00 instead keeps its start and stops on 12-7.
    if (firstRow && crossesMidnight) {
        // The sheet opens with a programme that began the evening before.
        p.dateTimeStart.decDays(1);
    } else if (crossesMidnight) {
        p.dateTimeStop.incDays(1);
    }
    // A start hour lower than the previous row's, for example 00:30 after 23:00, moves this row
    // and pageDate_ on one day, so later rows from newProgramme carry the new date.
    if (!firstRow && startHour < previousStartHour_) {
        // The sheet went past midnight.
        p.dateTimeStart.incDays(1);
        p.dateTimeStop.incDays(1);
        pageDate_.incDays(1);
    }
    // After an opening row from the evening before, the sheet is past midnight already.
    previousStartHour_ = firstRow && crossesMidnight ? 0 : startHour;

    // Once the page holds kMaxProgrammesPerPage items, every further row only adds to the dropped
    // count.
    const int room = kMaxProgrammesPerPage - items.count();
    if (room <= 0) {
        ++droppedProgrammes_;
        return;
    }
    ProgrammeList episodes;
    droppedEpisodes_ += analyseEpisodes(p, episodes);
    // Episodes beyond the room are cut: with room 2 and 5 episodes, the first 2 are copied and
    // merged and 3 are counted as dropped programmes.
    if (episodes.count() <= room) {
        items.mergeUnique(episodes, links_.now, links_.channels);
        return;
    }
    ProgrammeList kept;
    for (int i = 0; i < room; ++i) {
        auto copy = std::make_unique<Programme>();
        copy->assign(episodes.item(i));
        kept.add(std::move(copy));
    }
    droppedProgrammes_ += episodes.count() - room;
    items.mergeUnique(kept, links_.now, links_.channels);
}

CsAnalogReader::CsAnalogReader(const GuideReaderLinks& links)
    : CsReader(links, J("スカパー"), kKindCsAnalog, {"GetDateTimeCsAnalog", "ChannelIndexCsAnalog"},
               true) {}

void CsAnalogReader::send() {
    doMessage(siteName() + J("から") + formatPagePosition(pageDate()) +
              std::to_string(sheetChannelNumber()) + J("を呼び出し"));
    // A GET request, with the channel and date in the query string.
    http_->get(0, siteBase(links_.sites.csAnalog), csAnalogQuery(sheetChannelNumber(), pageDate()),
               "", "", SjisString(kCsAnalogSheetPath));
}

bool CsAnalogReader::parsePage(const SjisString& text) {
    static const SjisString accepted = J("ホームページ内");
    static const SjisString free = J("無料≫");
    // A page without this text counts as a failed parse, which the backoff records.
    if (text.find(accepted) == SjisString::npos) return false;

    SjisString genre;
    // The genre comes from the first analogue channel with the sheet's number, and stays empty if
    // there is none.
    for (int i = 0; i < links_.channels.count(); ++i) {
        const Channel& c = links_.channels.item(i);
        if (c.sourceNumber == sheetChannelNumber() && c.mode == kKindCsAnalog) {
            genre = c.genreName;
            break;
        }
    }

    std::string_view rest = text;
    // Each programme begins with its time cell; without one the sheet is done (and the
    // loop always consumes text, so it ends). A row is read in two parts, each up to the
    // next cell of the kind that opens the time and the description: a sheet whose cells
    // never close then costs no more than its length, rather than the rest of the sheet
    // per row.
    while (cutAfter(kTimeCell, rest) != 0) {
        // The first part of the row, up to the next time cell.
        std::string_view row = upToNext(kTimeCell, rest);
        // For "...>21:30-22:00<...", the start is 21:30. The stop hour is the text between "-" and
        // ":", 22; after cutting past "-", the stop minute is the text between ":" and "<", 0.
        int startHour = timeValue(peekBetween(">", ":", row), 23);
        int startMinute = timeValue(peekBetween(":", "-", row), 59);
        // A start that is not a time ends the sheet, whereas a stop that is not a time only passes
        // over the row.
        if (startHour < 0 || startMinute < 0) break;
        int stopHour = timeValue(peekBetween("-", ":", row), 23);
        cutAfter("-", row);
        int stopMinute = timeValue(peekBetween(":", "<", row), 59);

        std::unique_ptr<Programme> p = newProgramme();
        p->genreText = genre;
        cutAfter(kTitleCell, row);
        p->title = peekBetween(">", "</span>", row);
        // Moves `rest` to the end of the first part; the description follows in the next cell
        // opened by the same marker.
        rest.remove_prefix(static_cast<size_t>(row.data() + row.size() - rest.data()));
        cutAfter(kTimeCell, rest);
        p->comment = trimControls(
            replaceAll(peekBetween(">", "</span>", upToNext(kTimeCell, rest)), "<br>", "\r\n"));

        // A stop that is not a time would make a programme without an end.
        if (stopHour < 0 || stopMinute < 0 || p->title == offAir()) {
            passOverRow();
            continue;
        }
        // Everything up to and including the mark is removed from the title, and the programme is
        // flagged MarkFree.
        size_t mark = findChars(p->title, free);
        if (mark != std::string_view::npos) {
            p->title.erase(0, mark + free.size());
            p->status.setValue(MarkFree, true);
        }
        addProgramme(*p, startHour, startMinute, stopHour, stopMinute);
    }
    return true;
}

CsDigitalReader::CsDigitalReader(const GuideReaderLinks& links)
    : CsReader(links, J("スカパー! 110"), kKindCsDigital,
               {"GetDateTimeCsDigital", "ChannelIndexCsDigital"}, false) {}

void CsDigitalReader::send() {
    doMessage(siteName() + J("から") + formatPagePosition(pageDate()) +
              std::to_string(sheetChannelNumber()) + J("を呼び出し"));
    // A PUT carrying csDigitalForm as its form body.
    http_->put(0, siteBase(links_.sites.csDigital), csDigitalForm(sheetChannelNumber(), pageDate()),
               "", "", SjisString(kCsDigitalSheetPath));
}

bool CsDigitalReader::parsePage(const SjisString& text) {
    // The end marker must follow the start marker; otherwise the page is a failed parse and the
    // backoff records it.
    SjisString block = peekBetween(kSheetStart, kSheetEnd, text);
    // A sheet cut short on the way lacks its end: rather than keep half a day, ask again.
    if (block.empty() || text.find(kSheetEnd, text.find(kSheetStart)) == SjisString::npos)
        return false;
    std::string_view rest = block;
    // The first cell of the block is a heading and is discarded.
    takeBetween("<td ", "</td>", rest);  // the heading cell
    for (;;) {
        // Rows come as three cells: time, title, comment. A missing time cell ends the sheet.
        SjisString timeCell = takeBetween("<td ", "</td>", rest);
        if (timeCell.empty()) break;
        SjisString titleCell = takeBetween("<td ", "</td>", rest);
        SjisString commentCell = takeBetween("<td ", "</td>", rest);

        SjisString time = peekBetween("<span class=\"hours\">", "</span>", timeCell);
        // Both following cells are already consumed, so a row without an hours span is skipped
        // whole.
        if (time.empty()) continue;
        std::string_view t = time;
        // "21:30-22:00" splits into 21, 30, 22 and, as the remainder, "00".
        int startHour = timeValue(splitAt(":", t), 23);
        int startMinute = timeValue(splitAt("-", t), 59);
        if (startHour < 0 || startMinute < 0) continue;
        int stopHour = timeValue(splitAt(":", t), 23);
        int stopMinute = timeValue(t, 59);
        // A bad start only skips the row, while a bad stop goes through passOverRow.
        if (stopHour < 0 || stopMinute < 0) {
            passOverRow();
            continue;
        }

        std::unique_ptr<Programme> p = newProgramme();
        p->title = trimBlanks(peekBetween("<span class=\"basetxt\">", "</span>", titleCell));
        SjisString comment = peekBetween("<span class=\"basetxt\">", "</span>", commentCell);
        // Both "<br>" and "<BR>" become line breaks.
        p->comment = trimBlanks(replaceAll(replaceAll(comment, "<br>", "\r\n"), "<BR>", "\r\n"));
        // Off-air rows go through passOverRow rather than becoming programmes.
        if (p->title == offAir()) {
            passOverRow();
            continue;
        }
        addProgramme(*p, startHour, startMinute, stopHour, stopMinute);
    }
    return true;
}
