/*
 * Drives the reading of the grid pages. requestPage asks the HTTP client for the page of the
 * current group and slot. pageReceived keeps the text once it holds the end-of-grid marker, and
 * step then runs parseStep ten times per tick, turning one cell at a time into items. pageFinished
 * reports the page and calls nextPage, which advances the group and, after the last group, the
 * slot. waiting_ stays set from the request until the page is finished, failed or dropped, so only
 * one page is ever out at a time.
 */
#include "guide/terrestrial_reader.h"

#include <climits>
#include <cstdio>

#include "base/sjis_text.h"
#include "net/page_scanning.h"
#include "records/recorder_models.h"

namespace {

const SjisString& gridStart() {
    static const SjisString marker =
        J("<!--####################番組表/ここから####################-->");
    return marker;
}
const SjisString& gridEnd() {
    static const SjisString marker = J("#########番組表/ここまで##########");
    return marker;
}
constexpr std::string_view kTitleOpen = "title=\"";
constexpr std::string_view kHrefOpen = "href=\"";
constexpr std::string_view kCommentOpen = "style_corner\">";

// A two-digit hour (0-23) or minute (0-59) of the title attribute; -1 when it is not.
int timeField(std::string_view title, int first, int limit) {
    // Text that is not a number, or a value outside 0 to `limit`, gives -1, and any -1 rejects the
    // whole cell.
    int value = 0;
    if (!parseInt(charCopy(title, first, 2), value) || value < 0 || value > limit) return -1;
    return value;
}

// Zero-padded to `width` digits: digits(7, 2) is "07" and digits(2006, 4) is "2006", as the
// query's date and time fields use.
SjisString digits(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

}  // namespace

// pageNo counts from 0 and is sent plus one; the slot goes out as yyyymmdd and hhmm, and every
// other field is fixed.
SjisString tvGuideQuery(std::string_view addressNumber, int pageNo, const FieldDateTime& slot) {
    return joinQuery(
        {"frame=off", "tikicd=" + SjisString(addressNumber), "way=v", "genre=all", "hour_select=6",
         "s_hiduke=" + digits(slot.year, 4) + digits(slot.month, 2) + digits(slot.day, 2),
         "s_jikan=" + digits(slot.hour, 2) + digits(slot.minute, 2),
         "page=" + std::to_string(pageNo + 1)});
}

bool parseGuideCell(std::string_view cell, const FieldDateTime& pagePosition, GuideCell& out) {
    static const SjisString untitled = J("無題");
    // The anchor runs from the title attribute up to the next '<', so it takes in the link text;
    // when nothing is found, the untitled text stands in.
    SjisString anchor = peekBetween(kTitleOpen, "<", cell);
    if (anchor.empty()) anchor = untitled;
    SjisString title = peekBetween(kTitleOpen, "\"", cell);

    // "hh:mm-hh:mm" and one character, then "genre/sub-genre".
    out.genreText = textBefore("/", charCopy(title, 13, INT_MAX));
    const std::vector<SjisString>& genres = guideGenreNames();
    // The genre is the index of the first matching name; 10 stays when none matches.
    out.genre = 10;
    for (size_t i = 0; i < genres.size(); ++i) {
        if (genres[i] == out.genreText) {
            out.genre = static_cast<int>(i);
            break;
        }
    }

    // Positions 1, 4, 7 and 10 of the title hold the start hour, start minute, stop hour and stop
    // minute, two characters each.
    int startHour = timeField(title, 1, 23);
    int startMinute = timeField(title, 4, 59);
    int stopHour = timeField(title, 7, 23);
    int stopMinute = timeField(title, 10, 59);
    if (startHour < 0 || startMinute < 0 || stopHour < 0 || stopMinute < 0) return false;

    // The page covers six hours from its slot: a stop hour before the slot's lies after
    // midnight. The start is taken back from the stop by the clock-time length, so a
    // programme that began before the slot (even on the evening before) keeps its day.
    const int slotHour = pagePosition.hour;
    out.dateTimeStop.setFields(pagePosition.year, pagePosition.month, pagePosition.day, stopHour,
                               stopMinute);
    if (stopHour < slotHour) out.dateTimeStop.incDays(1);
    constexpr int kMinutesPerDay = 24 * 60;
    // On the 22:00 page, 23:30-01:15 has stop hour 1 before 22, so the stop is 01:15 of the next
    // day; the length is (1-23)*60 + 15-30 + 1440 = 105 minutes, so the start is 23:30 of the
    // page's day. On the 04:00 page, 22:00-05:00 gives 420 minutes and a start on the day before.
    const int length =
        ((stopHour - startHour) * 60 + stopMinute - startMinute + kMinutesPerDay) % kMinutesPerDay;
    if (length <= 0) return false;  // a cell that lasts no time, or a whole day, is not a time
    out.dateTimeStart.assign(out.dateTimeStop);
    out.dateTimeStart.decHours(length / 60);
    out.dateTimeStart.decMinutes(length % 60);

    out.title = peekBetween(">", "", anchor);

    SjisString link = peekBetween(kHrefOpen, "\"", cell);
    if (link.empty()) return false;
    // For a 20-character link, these are characters 14 to 17, leaving the last three; parseCell
    // reads them as the station number.
    out.stationCode = charCopy(link, charLength(link) - 6, 4);

    out.comment.clear();
    for (char c : peekBetween(kCommentOpen, "</span>", cell))
        if (c != '\r' && c != '\n') out.comment += c;
    return true;
}

TerrestrialReader::TerrestrialReader(const GuideReaderLinks& links)
    : GuideReader(links, 0, "ON TV JAPAN"), http_(std::make_unique<HttpClient>(links.dispatcher)) {
    http_->setConvertEuc(true);
    http_->onReceive = [this](HttpClient&, const SjisString& text) { pageReceived(text); };
    http_->onError = [this](HttpClient&) { pageFailed(); };
}

TerrestrialReader::~TerrestrialReader() = default;

void TerrestrialReader::step() {
    // A cancel seen while no page is out costs only this tick's request: the flag is cleared, and
    // the next tick asks for the same page again, since the position did not move.
    if (!waiting_) {
        if (cancelRequested_) {
            cancelRequested_ = false;
        } else if (!backoff_.pausing()) {
            requestPage();
        }
    }
    for (int i = 0; i < kParseStepsPerTick; ++i) parseStep();
}

void TerrestrialReader::resetPosition() { groupIndex_ = 0; }

void TerrestrialReader::requestPage() {
    // With nothing to ask for, waiting_ stays clear, so every tick checks again.
    if (position_.compare(endBound) >= 0 || groups_.count() == 0) return;
    // The channel table may have shrunk since the position was taken.
    if (groupIndex_ < 0 || groupIndex_ >= groups_.count()) groupIndex_ = 0;
    const Channel& group = groups_.item(groupIndex_);
    preparePage(position_);
    doMessage(siteName() + J("から") + formatPagePosition(pagePosition_) + group.addressNumber +
              "-" + std::to_string(group.pageNo) + J("を呼び出し"));
    waiting_ = true;
    http_->get(0, siteBase(links_.sites.tvGuide),
               tvGuideQuery(group.addressNumber, group.pageNo, position_), "", "",
               SjisString(kTvGuideGridPath));
}

bool TerrestrialReader::nextPage() {
    // The result is false on every path. The slot moves only after the last group, so every group
    // is read for a slot before the next slot.
    ++groupIndex_;
    if (groupIndex_ >= groups_.count()) {
        groupIndex_ = 0;
        if (position_.nextGuideSlot()) links_.channels.resetRuntime();
    }
    return false;
}

void TerrestrialReader::startFromToday() {
    groupIndex_ = 0;
    position_.setToGuideDayStart(links_.now);
    // Reading starts over, and so does the day's extension state.
    links_.channels.resetRuntime();
}

void TerrestrialReader::cancel() { cancelRequested_ = true; }

void TerrestrialReader::buildChannelList() {
    groups_.clear();
    for (int i = 0; i < links_.channels.count(); ++i) {
        const Channel& channel = links_.channels.item(i);
        if (!channel.useTvGuide || !channel.visible) continue;
        bool known = false;
        for (int g = 0; g < groups_.count() && !known; ++g)
            known = groups_.item(g).pageNo == channel.pageNo &&
                    groups_.item(g).addressNumber == channel.addressNumber;
        if (!known) groups_.add().assign(channel);
    }
}

bool TerrestrialReader::loadState(const KeyedRecord& state) {
    if (state.indexOfKey("GetDateTimeTvGuide") < 0) return true;
    ProgrammeTime stored;
    try {
        stored.setDateTime(state.readDateTime("GetDateTimeTvGuide", DateTime{}));
    } catch (const ConvertError&) {
        return true;  // an unreadable position: read from today's start
    }
    // Positions are slot starts; a hand-edited time goes back to the slot it lies in.
    if (stored.hour < GuideSlotHours.front()) {
        stored.decDays(1);
        stored.hour = GuideSlotHours.back();
    } else {
        int hour = GuideSlotHours.front();
        for (int h : GuideSlotHours)
            if (h <= stored.hour) hour = h;
        stored.hour = hour;
    }
    stored.minute = 0;
    if (stored.compare(position_) > 0) position_.assign(stored);
    return true;
}

bool TerrestrialReader::saveState(KeyedRecord& state) const {
    try {
        state.writeDateTime("GetDateTimeTvGuide", position_.toDateTime());
    } catch (const ConvertError&) {
        return false;
    }
    return true;
}

void TerrestrialReader::preparePage(const ProgrammeTime& slot) {
    items.clear();
    pagePosition_.assign(slot);
    droppedProgrammes_ = 0;
}

void TerrestrialReader::pageReceived(const SjisString& text) {
    // The page asked for before a cancel is thrown away. cancelRequested_ stays set, so the next
    // step clears it and skips one request.
    if (cancelRequested_) {
        waiting_ = false;
        return;
    }
    doMessage(siteName() + J("のデータを受信"));
    if (text.find(gridEnd()) == SjisString::npos) {
        // Cut short on the way: ask for it again a little later.
        waiting_ = false;
        backoff_.failed();
        return;
    }
    backoff_.succeeded();
    // rest_ is a view into pageText_, so pageText_ must not change while the page is being parsed.
    pageText_ = text;
    rest_ = pageText_;
    parseState_ = 1;
}

void TerrestrialReader::pageFailed() {
    doMessage(siteName() + J("のデータ受信に失敗"));
    waiting_ = false;
    backoff_.failed();
    doError();
}

void TerrestrialReader::parseStep() {
    switch (parseState_) {
        case 1:
            cutAfter(gridStart(), rest_);
            parseState_ = 2;
            break;
        case 2:
            // Each step takes one cell off rest_. Only cells holding "hsid=" move on to a parse
            // step; the others are skipped.
            cell_ = takeBetween("<TD", "</TD>", rest_);
            if (cell_.empty()) {
                parseState_ = 0;
                pageFinished();
            } else if (cell_.find("hsid=") != SjisString::npos) {
                parseState_ = 3;
            }
            break;
        case 3:
            parseCell();
            parseState_ = 2;
            break;
        default:
            break;
    }
}

void TerrestrialReader::parseCell() {
    GuideCell cell;
    if (!parseGuideCell(cell_, pagePosition_, cell)) return;
    // A station this guide lists but the table does not know is not filed anywhere.
    int code = 0;
    if (!parseInt(cell.stationCode, code)) return;
    int index = -1;
    for (int i = 0; i < links_.channels.count() && index < 0; ++i) {
        const Channel& c = links_.channels.item(i);
        if (c.useTvGuide && c.guideCode == code) index = i;
    }
    if (index < 0) return;
    Channel& channel = links_.channels.item(index);

    auto item = std::make_unique<Programme>();
    item->title = std::move(cell.title);
    item->genre = cell.genre;
    item->genreText = std::move(cell.genreText);
    item->dateTimeStart.assign(cell.dateTimeStart);
    item->dateTimeStop.assign(cell.dateTimeStop);
    item->channel = index;
    item->comment = std::move(cell.comment);
    item->extensionIndex = channel.readerMark;
    // This check comes after the item is built, so an untitled programme or one on a hidden
    // channel is dropped without counting against the cap.
    if (item->title.empty() || !channel.visible) return;
    if (items.count() >= kMaxProgrammesPerPage) {
        ++droppedProgrammes_;
        return;
    }

    // Once a programme mentions an extension, the channel's later programmes of the
    // guide day may all be moved.
    static const SjisString extension = J("延長");
    // seen is set by a comment mention or by the channel's readerMark. It is cleared only by
    // resetRuntime, at a new guide day or in startFromToday.
    if (item->comment.find(extension) != SjisString::npos || item->extensionIndex != -1)
        channel.seen = 1;
    item->status.setValue(MarkExtended, channel.seen != 0);
    item->status.setFromIcons(cell_);
    items.add(std::move(item));
}

void TerrestrialReader::pageFinished() {
    if (!cancelRequested_) {
        // A cancelled page is neither reported nor advanced past, so reading resumes at the same
        // page.
        reportDropped(0, droppedProgrammes_);
        doPageDone();
        nextPage();
    }
    waiting_ = false;
    pageText_.clear();
    rest_ = {};
}
