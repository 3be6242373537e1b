#pragma once
// The common base of the guide page readers, the episode analysis the CS readers run
// on every programme, and the base addresses of the three guide sites.
//
// A reader fetches the pages of one guide site one at a time and turns each into
// programmes (`items`). The reading driver owns the readers and, every 100 ms on the
// UI thread, calls `step` on each; when a reader raises `onPageDone` the driver merges
// `items` into the guide cache with `mergeMode()`. The driver also calls `setEndBound`
// whenever the clock's minute changes (with the configured number of days), and
// `buildChannelList` / `resetPosition` / `startFromToday` / `cancel` when reading
// starts or restarts. `loadState` / `saveState` carry the reading position across runs
// as keyed records.
//
// Every reader is created, used and destroyed on the UI thread; its HTTP client's
// results arrive there through the dispatcher.

#include <functional>
#include <string_view>

#include "base/keyed_record.h"
#include "base/platform.h"
#include "base/text_encoding.h"
#include "records/programme.h"

class ChannelTable;

// Base addresses of the guide sites, scheme included ("http://host" or
// "http://host/prefix"); the readers append their fixed paths. They are settings: the
// driver reads them from section "TvSite" of the definitions ("define.ini", looked up
// in the data folder first), keys "TvGuide", "CsAnalog" and "CsDigital".
struct GuideSiteAddresses {
    static constexpr std::string_view kSection = "TvSite";

    SjisString tvGuide = "http://www.ontvjapan.com";        // terrestrial and BS: "ON TV JAPAN"
    SjisString csAnalog = "http://www.skyperfectv.co.jp";   // SKY PerfecTV
    SjisString csDigital = "http://www.skyperfectv.co.jp";  // SKY PerfecTV 110

    // Takes the keys present in `section`; a missing or empty key keeps its value.
    void readFrom(const KeyedRecord& section);
    // The section of the definitions, when present.
    void load(const SectionedText& definitions);
};

// What a reader works with, all owned by the driver (or the test) and outliving it.
struct GuideReaderLinks {
    IDispatcher& dispatcher;          // runs HTTP results on the UI thread
    const FieldDateTime& now;         // the application clock (minute resolution)
    ChannelTable& channels;           // the configured channel table
    const GuideSiteAddresses& sites;  // read at every request, so changes apply at once
};

// How long a reader leaves its site alone after failures (no page, or a page that is not
// one): 1 s after the first, doubling up to 60 s; a page read clears it. Counted in driver
// ticks, so a reader whose steps stop (reading off, cache loading) does not wait less.
class SiteBackoff {
public:
    static constexpr int kTickMs = 100;  // one driver tick, one reader step
    static constexpr int kFirstMs = 1000;
    static constexpr int kLongestMs = 60000;

    // Starts the next pause, twice as long as the one before.
    void failed();
    // The next failure pauses kFirstMs again.
    void succeeded();
    // One tick: true while the pause lasts (and the site is not to be asked).
    bool pausing();
    // What is left of the pause now running.
    int remainingMs() const { return remainingMs_; }

private:
    int nextMs_ = kFirstMs;
    int remainingMs_ = 0;
};

class GuideReader {
public:
    virtual ~GuideReader() = default;
    GuideReader(const GuideReader&) = delete;
    GuideReader& operator=(const GuideReader&) = delete;

    // The cache merge mode of this reader's pages: 0 terrestrial, 1 CS.
    unsigned char mergeMode() const { return mergeMode_; }
    // The site's display name used in messages.
    const SjisString& siteName() const { return siteName_; }
    // The pause after the site's last failures.
    const SiteBackoff& backoff() const { return backoff_; }

    // The programmes of the page being read; complete when onPageDone fires.
    ProgrammeList items;
    // Reading stops at positions not earlier than this (04:00 of the last day).
    ProgrammeTime endBound;

    std::function<void(GuideReader& sender)> onError;     // a page could not be fetched
    std::function<void(GuideReader& sender)> onPageDone;  // Items holds a finished page
    std::function<void(GuideReader& sender, const SjisString& text)> onMessage;  // progress

    // A driver tick.
    virtual void step() {}
    // Starts the list of pages of the current position again.
    virtual void resetPosition() {}
    // Requests the page at the current position, when it lies before endBound.
    virtual void requestPage() {}
    // Advances the position; true when a new day began.
    virtual bool nextPage() { return false; }
    // Position := the first page of today's guide day (04:00).
    virtual void startFromToday() {}
    // Drops the page in progress: it is neither reported nor advanced past.
    virtual void cancel() {}
    // Takes the channels to read from the configured channel table.
    virtual void buildChannelList() {}
    // The reading position from / into a keyed record.
    virtual bool loadState(const KeyedRecord& /*state*/) { return false; }
    virtual bool saveState(KeyedRecord& /*state*/) const { return false; }

    void doError();
    void doPageDone();
    void doMessage(const SjisString& text);
    // Tells the log how many episodes and programmes of the page were dropped, if any.
    void reportDropped(int episodes, int programmes);

    // endBound := 04:00 of the guide day `days` days after today's (today's guide day
    // starts at 04:00; before 04:00 it is the previous date's). The bound is 04:00 sharp,
    // so the last day's 04:00 page is never read, whatever the minute.
    void setEndBound(int days);

    // A hostile page must not make a reader copy a programme without end: the first
    // episodes of a title and the first programmes of a page are kept, the rest dropped.
    static constexpr int kMaxEpisodesPerTitle = 50;
    static constexpr int kMaxProgrammesPerPage = 5000;

    // Splits programme `p` into its episodes (or one copy) and appends them to `out`:
    // splitEpisodeTitle, readEpisodeTotal, splitEpisodeComments, splitEpisodeTimes.
    // Returns the number of episodes dropped past kMaxEpisodesPerTitle.
    static int analyseEpisodes(const Programme& p, ProgrammeList& out);

protected:
    GuideReader(const GuideReaderLinks& links, unsigned char mergeMode, SjisString siteName);

    const GuideReaderLinks links_;
    SiteBackoff backoff_;

private:
    unsigned char mergeMode_;
    SjisString siteName_;
};

// Episode analysis, step by step (each works on the programmes analyseEpisodes builds).

// "特集＃3＃4" gives one copy of `p` per number, titled "特集", with episodeNumber 3 and 4
// (TalkFirst on episode 1); a title without separated trailing numbers gives one copy.
// Takes at most `limit` episodes and returns how many it dropped.
int splitEpisodeTitle(const Programme& p, ProgrammeList& out,
                      int limit = GuideReader::kMaxEpisodesPerTitle);
// "【全12話】" or "／全12話" in p's comment sets episodeCount 12 on every programme of `list`,
// and TalkLast on the one whose episodeNumber is the total.
void readEpisodeTotal(const Programme& p, ProgrammeList& list);
// With several episodes: each takes its own line of p's comment ("#3 ..."), followed by
// what is left of the comment.
void splitEpisodeComments(const Programme& p, ProgrammeList& list);
// The episodes share p's time evenly, one after the other.
void splitEpisodeTimes(const Programme& p, ProgrammeList& list);

// `mm"月"dd"日" hh"時"` of the reader messages ("12月06日 04時").
SjisString formatPagePosition(const FieldDateTime& value);
// A base address without trailing "/", so the reader's path can follow it.
SjisString siteBase(const SjisString& address);
