#pragma once
// The guide-site emulator: the terrestrial and BS grid pages and the area list of
// "ON TV JAPAN", the programme sheets and channel lists of SKY PerfecTV (CS analogue)
// and SKY PerfecTV 110 (CS digital), all on one server. The sites are told apart by a
// path prefix ("/tv", "/sp", "/sp110"; none works too), so the three base addresses
// of the readers can point at one emulator.
//
// Programmes are made up from the seed, the station and the date asked for, so any
// date can be asked for and the same question always gets the same answer. Tests ask
// the emulator in-process for the programmes it serves on a page and compare.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/text_encoding.h"
#include "guide/guide_reader.h"
#include "sim/http_server.h"

class ChannelTable;

// How a station's programmes look.
enum class GuideSimStyle { Terrestrial, CsAnalog, CsDigital };

struct GuideSimStation {
    std::string code;  // four digits: the station code on the grid pages ("0004")
    int number = 0;    // "4ch" on the grid pages; the channel number on the CS sites
    SjisString name;
    std::string key;  // the same key gives the same programmes (a station in two areas)
    GuideSimStyle style = GuideSimStyle::Terrestrial;
    bool extension = false;  // its evening sports relay mentions "延長"
};

struct GuideSimArea {
    std::string code;  // "0013"
    SjisString name;   // empty: not listed on the area page (BS digital, the CS codes)
    std::vector<std::vector<GuideSimStation>> pages;  // page 1, page 2, ...
};

// A genre heading of a CS channel list and its channels.
struct GuideSimCsGenre {
    SjisString name;  // as the page writes it (may carry blanks)
    std::vector<GuideSimStation> channels;
};

struct GuideSimLayout {
    std::vector<GuideSimArea> areas;
    std::vector<GuideSimCsGenre> csAnalog;
    std::vector<GuideSimCsGenre> csDigital;

    // Tokyo (2 pages), Osaka (2 pages), Aichi, BS digital "3001", SKY PerfecTV on the
    // grid "1000" and "3003", six CS analogue and five CS digital channels.
    static GuideSimLayout standard();
    const GuideSimArea* findArea(std::string_view code) const;
};

// One programme as served.
struct GuideSimProgramme {
    GuideSimStation station;
    DateTime start;
    DateTime stop;
    SjisString title;         // as on the page: "特集＃3＃4", "無料≫…", "休止"
    SjisString genre;         // grid pages: the genre before "/"
    SjisString subGenre;      // grid pages: after "/"
    SjisString comment;       // lines joined with "\r\n"
    std::uint16_t icons = 0;  // bit i: the icon of attribute mark i is on the grid cell
    // What the title and comment carry, for comparing with a reader's analysis.
    SjisString baseTitle;       // without "無料≫" and episode numbers
    std::vector<int> episodes;  // the numbers after the title (none: not numbered)
    int episodeTotal = 0;       // "【全4話】" in the comment
    // Of several episodes: each one's line ("#3 旅立ちの朝") and the rest of the comment.
    std::vector<SjisString> episodeLines;
    SjisString commentRest;
    bool free = false;       // "無料≫"
    bool offAir = false;     // "休止"
    bool extension = false;  // the comment mentions "延長"
};

struct GuideSimOptions {
    std::uint32_t seed = 1;
    // Days served from Today on (the day before is served too); 0: every date.
    int days = 0;
    DateTime today{};
    GuideSimLayout layout = GuideSimLayout::standard();
};

class GuideSim final {
public:
    static constexpr std::string_view kTvPrefix = "/tv";
    static constexpr std::string_view kCsAnalogPrefix = "/sp";
    static constexpr std::string_view kCsDigitalPrefix = "/sp110";

    explicit GuideSim(GuideSimOptions options = {});
    ~GuideSim();
    GuideSim(const GuideSim&) = delete;
    GuideSim& operator=(const GuideSim&) = delete;

    const GuideSimOptions& options() const { return options_; }

    // Serving on 127.0.0.1 (port 0: any free port). Start after Stop serves again, on
    // the same port when `port` is 0 and one was used before.
    void start(std::uint16_t port = 0);
    void stop();
    bool running() const { return server_ != nullptr; }
    std::uint16_t port() const { return port_; }
    std::string baseUrl() const;  // "http://127.0.0.1:<port>"
    // The three base addresses for the readers.
    GuideSiteAddresses sites() const;
    // The server of the current run (requests recorded since Start); null when stopped.
    HttpServer* server() { return server_.get(); }

    // Faults, for every request from now on.
    void setTruncate(bool on) { truncate_ = on; }  // pages end early, without their end
    void setDropConnections(bool on);              // requests are read, then dropped

    // Answers one request (what the server does on each connection).
    HttpResponse handle(const HttpRequest& request) const;

    // The pages in CP932, before the EUC-JP conversion of the EUC-JP sites.
    // `page` counts from 1 as in the query; `slot` is the grid's first hour.
    SjisString gridPage(std::string_view area, int page, const DateTime& slot) const;
    SjisString areaPage() const;
    SjisString csAnalogSheet(int channelNumber, const DateTime& day) const;
    SjisString csAnalogChannelPage() const;
    SjisString csDigitalSheet(int channelNumber, const DateTime& day) const;
    SjisString csDigitalChannelPage() const;

    // The programmes those pages show, in page order. A grid page shows the six hours
    // from the slot; a sheet shows the guide day of `day` (04:00 to 04:00).
    std::vector<GuideSimProgramme> gridProgrammes(std::string_view area, int page,
                                                  const DateTime& slot) const;
    std::vector<GuideSimProgramme> csAnalogProgrammes(int channelNumber, const DateTime& day) const;
    std::vector<GuideSimProgramme> csDigitalProgrammes(int channelNumber,
                                                       const DateTime& day) const;
    // One station's programmes of the guide day that starts at 04:00 of `day`.
    std::vector<GuideSimProgramme> stationDay(const GuideSimStation& station,
                                              const DateTime& day) const;

    // Appends the channels a discovery of these listings finds, all visible: the grid
    // stations of `area` with kind `mode` (0 terrestrial, 3 BS digital, ...), or the
    // CS channels.
    void addTvGuideChannels(ChannelTable& channels, std::string_view area, int mode = 0) const;
    void addCsAnalogChannels(ChannelTable& channels) const;
    void addCsDigitalChannels(ChannelTable& channels) const;
    const GuideSimStation* findCsAnalog(int channelNumber) const;
    const GuideSimStation* findCsDigital(int channelNumber) const;

private:
    bool serves(const DateTime& day) const;
    std::vector<GuideSimProgramme> window(const GuideSimStation& station, long long from,
                                          long long to) const;

    GuideSimOptions options_;
    std::atomic<bool> truncate_{false};
    std::atomic<bool> drop_{false};
    std::uint16_t port_ = 0;
    std::unique_ptr<HttpServer> server_;
};

// CP932 -> EUC-JP (what the EUC-JP sites send): two-byte JIS X 0208 characters and
// half-width katakana; other bytes are copied.
std::string sjisToEuc(std::string_view sjis);
