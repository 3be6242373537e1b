#pragma once
// Channel discovery: reads the guide sites' own listings and produces candidate
// channel entries for the setup screens. `TerrestrialChannelDiscovery` walks the terrestrial
// guide's grid pages for a list of area codes; `CsAnalogChannelDiscovery` and
// `CsDigitalChannelDiscovery` read the channel lists of the two CS guide sites.
//
// Each works asynchronously through its own HTTP client and reports the end through
// onDone (results in Channels) or onError, on the UI thread.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/text_encoding.h"
#include "guide/guide_reader.h"
#include "net/http_client.h"
#include "records/channel_table.h"

class FieldDateTime;

// What a discoverer works with; everything outlives it.
struct ChannelDiscoveryLinks {
    IDispatcher& dispatcher;          // runs HTTP results on the UI thread
    const FieldDateTime& now;         // the application clock (dates in the queries)
    const GuideSiteAddresses& sites;  // read at every request
};

inline constexpr std::string_view kChannelGridPath = "program/gridNormal.php";
inline constexpr std::string_view kCsAnalogChannelPath = "prog/channel/";
inline constexpr std::string_view kCsDigitalChannelPath = "prog110/channel/index.html";

// One area code of the terrestrial guide to walk, and the kind of what it lists.
class DiscoveredChannel final {
public:
    SjisString addressNumber;
    int mode = 0;
};

class DiscoveredChannels final {
public:
    DiscoveredChannels() = default;
    DiscoveredChannels(const DiscoveredChannels&) = delete;
    DiscoveredChannels& operator=(const DiscoveredChannels&) = delete;

    DiscoveredChannel& add(SjisString addressNumber, int mode);
    int count() const { return static_cast<int>(items_.size()); }
    const DiscoveredChannel& item(int i) const { return *items_.at(static_cast<size_t>(i)); }
    void clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<DiscoveredChannel>> items_;
};

class ChannelDiscovery {
public:
    // Failures tolerated in one run, after which onError fires.
    static constexpr int kRetries = 5;

    virtual ~ChannelDiscovery();
    ChannelDiscovery(const ChannelDiscovery&) = delete;
    ChannelDiscovery& operator=(const ChannelDiscovery&) = delete;

    // The discovered channels, in discovery order, until the next Start.
    ChannelTable channels;
    std::function<void(ChannelDiscovery& sender)> onError;  // failed for good
    std::function<void(ChannelDiscovery& sender)> onDone;   // the listing is complete

    const SjisString& siteName() const { return siteName_; }
    // The kind of channel the class produces (0 terrestrial guide, 1 CS analogue,
    // 2 CS digital).
    int mode() const { return mode_; }
    int retryCount() const { return retryCount_; }
    // The genre heading most recently seen on a CS page.
    const SjisString& genreName() const { return genreName_; }
    // Whether a request is out.
    bool busy() const { return busy_; }
    HttpClient& http() { return *http_; }

    virtual void start() {}

protected:
    ChannelDiscovery(const ChannelDiscoveryLinks& links, SjisString siteName, int mode,
                     bool convertEuc);

    // Sends the current request (again, after a failure).
    virtual void send() = 0;
    virtual void pageReceived(const SjisString& text) = 0;
    // A failed request: sent again, or onError once the retries are used up.
    void failed();
    void request(const SjisString& base, const SjisString& query, std::string_view path);
    void done();
    void restart();  // retryCount := 0, Channels cleared

    const ChannelDiscoveryLinks links_;
    SjisString genreName_;

private:
    std::unique_ptr<HttpClient> http_;
    SjisString siteName_;
    int mode_;
    int retryCount_ = 0;
    bool busy_ = false;
};

// A name as a page shows it, without line breaks ("<br>" tags too) and surrounding
// blanks: a name keeps to one line of the settings file.
SjisString discoveredName(std::string_view text);

// "frame=off&tikicd=0013&way=v&page=1&genre=all&hour_select=6&s_hiduke=20061206&
// s_jikan=2130" for area "0013", page number 0, at 2006-12-06 21:30.
SjisString channelGridQuery(std::string_view addressNumber, int pageNo, const FieldDateTime& now);

// Appends to `channels` the stations of a grid page not yet in it (by guideCode), with
// page number `pageNo` and the read item's area code and kind. Returns how many.
int parseChannelGridPage(std::string_view page, const DiscoveredChannel& item, int pageNo,
                         ChannelTable& channels);
// Appends the channels of a CS analogue channel list; `genre` carries the heading
// across entries (and pages). Channel numbers already in `channels` are skipped.
void parseCsAnalogChannelPage(std::string_view page, SjisString& genre, ChannelTable& channels);
// The same for the CS digital channel list.
void parseCsDigitalChannelPage(std::string_view page, SjisString& genre, ChannelTable& channels);

class TerrestrialChannelDiscovery final : public ChannelDiscovery {
public:
    // More pages of one area than any real listing has: a site that keeps showing new
    // stations does not keep the discovery going for ever.
    static constexpr int kMaxPagesPerArea = 100;

    explicit TerrestrialChannelDiscovery(const ChannelDiscoveryLinks& links);

    // The area codes to walk, filled before Start.
    DiscoveredChannels readItems;

    // Walks every read item's pages from page 1.
    void start() override;

    int readItemIndex() const { return readItemIndex_; }
    int pageNo() const { return pageNo_; }

protected:
    void send() override;
    void pageReceived(const SjisString& text) override;

private:
    void nextReadItem();
    int readItemIndex_ = 0;
    int pageNo_ = 0;
};

class CsAnalogChannelDiscovery final : public ChannelDiscovery {
public:
    explicit CsAnalogChannelDiscovery(const ChannelDiscoveryLinks& links);
    void start() override;

protected:
    void send() override;
    void pageReceived(const SjisString& text) override;
};

class CsDigitalChannelDiscovery final : public ChannelDiscovery {
public:
    explicit CsDigitalChannelDiscovery(const ChannelDiscoveryLinks& links);
    void start() override;

protected:
    void send() override;
    void pageReceived(const SjisString& text) override;
};
