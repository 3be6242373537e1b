/*
 * Implements the reader base: the site addresses read from a keyed section, a doubling pause after
 * site failures counted in driver ticks, the callback raisers, the end bound, the dropped-count
 * messages and the episode analysis. analyseEpisodes runs four steps in a fixed order on a scratch
 * list. splitEpisodeTitle makes the episode copies, readEpisodeTotal marks the total and the final
 * episode, splitEpisodeComments gives each episode its own comment line, and splitEpisodeTimes
 * divides the programme's time. Only then are the copies appended to the caller's list. The last
 * three steps rely on the episode numbers the first one set.
 */
#include "guide/guide_reader.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/sjis_text.h"
#include "net/page_scanning.h"

void GuideSiteAddresses::readFrom(const KeyedRecord& section) {
    // An empty value would leave a reader without a site: keep the address it had.
    auto take = [&section](std::string_view key, SjisString& address) {
        // The current address is the default, so a missing key returns it unchanged.
        SjisString value = section.readString(key, address);
        if (!value.empty()) address = value;
    };
    take("TvGuide", tvGuide);
    take("CsAnalog", csAnalog);
    take("CsDigital", csDigital);
}

void GuideSiteAddresses::load(const SectionedText& definitions) {
    // Without the section every address keeps its default or earlier value.
    if (const KeyedRecord* section = definitions.section(kSection)) readFrom(*section);
}

void SiteBackoff::failed() {
    // Worked: the first failure pauses 1000 ms and sets the next pause to 2000, then 2000/4000,
    // 4000/8000 and so on. The sixth failure pauses 32000 and caps the next at 60000, so every
    // later failure pauses 60000.
    remainingMs_ = nextMs_;
    nextMs_ = std::min(nextMs_ * 2, kLongestMs);
}

void SiteBackoff::succeeded() {
    nextMs_ = kFirstMs;
    remainingMs_ = 0;
}

bool SiteBackoff::pausing() {
    if (remainingMs_ <= 0) return false;
    // With 1000 ms left, ten ticks run: the first nine return true, and the tenth brings it to 0
    // and returns false.
    remainingMs_ -= kTickMs;
    return remainingMs_ > 0;  // the tick that ends the pause may ask again
}

GuideReader::GuideReader(const GuideReaderLinks& links, unsigned char mergeMode,
                         SjisString siteName)
    : links_(links), mergeMode_(mergeMode), siteName_(std::move(siteName)) {}

void GuideReader::doError() {
    if (onError) onError(*this);
}

void GuideReader::doPageDone() {
    if (onPageDone) onPageDone(*this);
}

void GuideReader::doMessage(const SjisString& text) {
    if (onMessage) onMessage(*this, text);
}

void GuideReader::setEndBound(int days) {
    // The bound is recomputed from the clock on each call, so repeated calls with the same days
    // don't move it further.
    endBound.setToGuideDayStart(links_.now);
    endBound.incDays(days);
}

void GuideReader::reportDropped(int episodes, int programmes) {
    // Only positive counts produce a message; zero says nothing.
    if (episodes > 0)
        doMessage(siteName() + J("：話数が多すぎるため") + std::to_string(episodes) +
                  J("話を省略"));
    if (programmes > 0)
        doMessage(siteName() + J("：番組が多すぎるため") + std::to_string(programmes) +
                  J("件を省略"));
}

int GuideReader::analyseEpisodes(const Programme& p, ProgrammeList& out) {
    // The steps work on a local list so that `out` only gains finished copies; the scratch list
    // and its programmes go away on return.
    ProgrammeList list;
    int dropped = splitEpisodeTitle(p, list);
    readEpisodeTotal(p, list);
    splitEpisodeComments(p, list);
    splitEpisodeTimes(p, list);
    for (int i = 0; i < list.count(); ++i) {
        auto copy = std::make_unique<Programme>();
        copy->assign(list.item(i));
        out.add(std::move(copy));
    }
    return dropped;
}

int splitEpisodeTitle(const Programme& p, ProgrammeList& out, int limit) {
    std::vector<SjisString> parts;
    splitTrailingNumbers(p.title, parts);
    // No separated trailing number: one unchanged copy, and nothing is dropped.
    if (parts.size() < 2) {
        auto copy = std::make_unique<Programme>();
        copy->assign(p);
        out.add(std::move(copy));
        return 0;
    }
    SjisString title = trimBlanks(parts[0]);
    // A limit below 1 counts as 1. Example: parts {title, 3, 4, 5} with limit 2 give end = min(4,
    // 3) = 3, so episodes 3 and 4 are made and 4 - 3 = 1 is dropped.
    const size_t end = std::min(parts.size(), static_cast<size_t>(std::max(limit, 1)) + 1);
    for (size_t k = 1; k < end; ++k) {
        auto episode = std::make_unique<Programme>();
        episode->assign(p);
        episode->episodeNumber = extractNumber(parts[k], 0);
        if (episode->episodeNumber == 1) episode->status.setValue(MarkNewSeries, true);
        // Every copy gets the leading part trimmed of blanks, without its numbers.
        episode->title = title;
        out.add(std::move(episode));
    }
    return static_cast<int>(parts.size() - end);
}

void readEpisodeTotal(const Programme& p, ProgrammeList& list) {
    static const std::vector<SjisString> starts{J("／全"), J("【全")};
    static const std::vector<SjisString> ends{J("話】"), J("話")};
    SjisString between, rest;
    // When no start/end pair is found, the list stays as it is.
    if (!findBetweenAny(p.comment, starts, ends, between, rest)) return;
    // A total with no number reads as 0, which is still stored as episodeCount.
    int total = extractNumber(between, 0);
    for (int i = 0; i < list.count(); ++i) {
        Programme& e = list.item(i);
        e.episodeCount = total;
        // A total without a number says nothing about the last episode.
        if (total > 0 && e.episodeNumber == total) e.status.setValue(MarkFinal, true);
    }
}

void splitEpisodeComments(const Programme& p, ProgrammeList& list) {
    // With one programme or none, the comment copied from p stays whole.
    if (list.count() <= 1) return;
    // `rest` is handed to takeBetween for each episode, and what remains of it is appended to
    // every comment afterwards.
    std::string_view rest = p.comment;
    for (int i = 0; i < list.count(); ++i) {
        Programme& e = list.item(i);
        SjisString key = "#" + std::to_string(e.episodeNumber);
        SjisString line = trimBlanks(takeBetween(key, "\r\n", rest));
        e.comment = key + " " + line;
    }
    // This second pass runs only after every episode has taken its line, so all episodes end with
    // the same remainder.
    for (int i = 0; i < list.count(); ++i) {
        Programme& e = list.item(i);
        e.comment += "\r\n";
        e.comment.append(rest);
    }
}

void splitEpisodeTimes(const Programme& p, ProgrammeList& list) {
    int n = list.count();
    if (n <= 0) return;
    // Integer division: 95 minutes over 2 episodes gives 47 each, starting at +0 and +47, with the
    // second stopping at +94. The n > 0 check keeps this from dividing by zero.
    int share = p.durationMinutes() / n;
    for (int b = 0; b < n; ++b) {
        Programme& e = list.item(b);
        e.dateTimeStart.assign(p.dateTimeStart);
        e.dateTimeStart.incMinutes(share * b);
        e.dateTimeStop.assign(e.dateTimeStart);
        e.dateTimeStop.incMinutes(share);
    }
}

SjisString formatPagePosition(const FieldDateTime& value) {
    char buffer[32];
    // Each field is taken modulo 100 and zero-padded to two digits: month 3, day 15, hour 23 give
    // "03月15日 23時".
    std::snprintf(buffer, sizeof buffer, "%02d", value.month % 100);
    SjisString text = buffer;
    text += J("月");
    std::snprintf(buffer, sizeof buffer, "%02d", value.day % 100);
    text += buffer;
    text += J("日");
    std::snprintf(buffer, sizeof buffer, " %02d", value.hour % 100);
    text += buffer;
    text += J("時");
    return text;
}

SjisString siteBase(const SjisString& address) {
    SjisString base = address;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}
