#pragma once
// An emulated networked recorder of either web-interface family, on HttpServer at
// 127.0.0.1: the frame-page family (NetNaviVer 0..2) and the script-page family
// (NetNaviVer 3). It serves CP932 pages built around the markers the client looks for,
// keeps the recorder-side context (a page number that changes at every start, the
// reservation or empty slot selected by the last detail-open request), holds option lists
// and reservations, and can misbehave on purpose (dropped connections, a password, down).
//
// State is seeded and inspected in-process through this class, or through a state file
// (FormatRecorderState below) that is read at start and rewritten after every change.
//
// Numbering the recorder uses where the client only stores integers: the script pages'
// option variables ("amode_current", "dvdr_current", ...) hold positions in the option
// code tables of store/rd_define.h, so what the client reads it posts back unchanged.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/http_server.h"
#include "base/date_time.h"
#include "records/recorder_models.h"
#include "base/text_encoding.h"

enum class RecorderFamily { Frame, Script };

// One choice of a select or script array: the value the forms carry and its caption.
struct RecorderOption {
    SjisString Value;
    SjisString Text;
    bool operator==(const RecorderOption&) const = default;
};

// A reservation as the recorder holds it: the decoded fields of the entry form that made
// it, in posted order (keys may repeat), and the recorder's own number.
struct RecorderReservation {
    int RdNo = 0;
    std::vector<std::pair<SjisString, SjisString>> Fields;

    // The first field of that key, "" when there is none.
    SjisString Field(std::string_view key) const;
    bool HasField(std::string_view key) const;
    // Replaces the first field of that key, or appends one.
    void SetField(std::string_view key, SjisString value);
    bool operator==(const RecorderReservation&) const = default;
};

struct RecorderState {
    std::vector<RecorderOption> Folders;
    std::vector<RecorderOption> Genres;
    std::vector<RecorderOption> Channels;  // frame-page family
    // Script-page family: the broadcast media, by the position the pages use
    // (0 terrestrial analogue, 1 terrestrial digital, 2 BS digital, 3 CS digital,
    // 4..6 line inputs), and the channel arrays "uva", "bsa", "uvd", "bsd", "csd".
    std::vector<RecorderOption> Media;
    std::array<std::vector<RecorderOption>, 5> ChannelLists;
    std::array<SjisString, 3> Priorities;
    std::vector<RecorderReservation> Reservations;
    int NextRdNo = 1;  // the number the next new reservation gets
    int PageNo = 0;    // the page number of the recorder's current start
    bool operator==(const RecorderState&) const = default;
};

// Option lists of a typical recorder and no reservations.
RecorderState DefaultRecorderState();
// DefaultRecorderState with three reservations around `today`, for the demo mode.
RecorderState DemoRecorderState(RecorderFamily family, const DateTime& today);

// The state file: CP932 lines "key=value" after the line "TavimoraRecorderState=1":
//   PageNo=<n>, NextRdNo=<n>,
//   Folder=, Genre=, Channel=, Media= <value> TAB <text>,
//   ChannelList=<1..5> TAB <value> TAB <text>, Priority=<value> (three lines),
//   Reservation=<RdNo>, followed by its Field=<key> TAB <value> lines.
// In values "%", TAB, CR and LF are written as %25, %09, %0D, %0A. An option list that the
// file does not mention keeps the defaults. Parsing throws std::runtime_error when the
// first line is not the header.
SjisString FormatRecorderState(const RecorderState& state);
RecorderState ParseRecorderState(std::string_view text);
RecorderState LoadRecorderStateFile(const std::filesystem::path& path);

// A reservation as a client would have entered it, the options not named here at their
// first codes; for seeding the emulator (and the demo mode).
struct RecorderSeed {
    SjisString Title{};
    SjisString Channel{};  // frame-page family: the channel option value
    int Medium = 0;        // script-page family: broadcast medium position (see Media)
    int ListPosition = 0;  // script-page family: position in the medium's channel array
    SjisString Date{};     // "yyyy/mm/dd(aaa)", or a repeat code ("2" Monday, "11" daily ...)
    int StartHour = 0;
    int StartMinute = 0;
    int EndHour = 0;
    int EndMinute = 0;
    bool Exec = true;
    int Encoder = 0;  // 0-based
    SjisString Genre = "0";
    SjisString Detail{};
};
RecorderReservation SeedReservation(RecorderFamily family, const RecorderState& options,
                                    const RecorderSeed& seed);
// SeedReservation added to `state` under the next free number.
void AddSeededReservation(RecorderFamily family, RecorderState& state, const RecorderSeed& seed);

// An urlencoded form body as a browser-facing device reads it: fields split at "&",
// key and value at the first "=", "%XX" decoded and "+" read as a space.
std::vector<std::pair<SjisString, SjisString>> DecodeFormBody(std::string_view body);

struct RecorderSimConfig {
    RecorderFamily Family = RecorderFamily::Frame;
    // Page variants: Ex5 upper-case list tags, EncoderMax (encoder column), NetNaviVer
    // (2 or more: unquoted markers; 0: the plain description box), NetNaviSelectStyle.
    TRdDefineItem Model;
    // Basic authentication when User is not empty.
    std::string User;
    std::string Password;
    // Read at start when it exists, rewritten after every change; empty: none.
    std::filesystem::path StateFile;
    // Without a state file: the state to start from (default option lists otherwise).
    std::unique_ptr<RecorderState> Initial;
    uint16_t Port = 0;  // 0: any free port
};

class RecorderSim final {
public:
    // Starts serving at once. Throws std::runtime_error (port taken, bad state file).
    explicit RecorderSim(RecorderSimConfig config);
    ~RecorderSim();
    RecorderSim(const RecorderSim&) = delete;
    RecorderSim& operator=(const RecorderSim&) = delete;

    const SjisString& Host() const;  // "http://127.0.0.1", for a recorder entry's Host
    uint16_t Port() const { return port_; }
    RecorderFamily Family() const { return family_; }
    const TRdDefineItem& Model() const { return model_; }
    int PageNo() const;

    RecorderState State() const;
    // Replaces the state (the page number of this start stays) and saves it.
    void SetState(RecorderState state);
    std::vector<RecorderReservation> Reservations() const;
    // Appends a reservation (numbered when its RdNo is 0) and saves.
    void AddReservation(RecorderReservation reservation);

    // Faults. Of the requests from now on, let `after` through and drop the `count` after
    // them (closing the connection without an answer). Calls add up.
    void DropConnections(int count, int after = 0);
    // Stops serving (connections are refused) / serves again on the same port, as after a
    // restart: a new page number and no selection.
    void Down();
    void Up();
    bool IsUp() const;

    // Requests that reached the recorder (dropped ones included), in order, across
    // restarts; each as method, path and "?" + query when there is one.
    std::vector<std::string> RequestLog() const;
    size_t RequestCount() const;
    // Forgets the log (and any drops still planned).
    void ClearRequestLog();

    // The pages as they would be served now (the benchmark parses them directly):
    // the list, and the detail form page of reservation `index` (the count: empty slot).
    SjisString ListPage() const;
    SjisString DetailPage(int index) const;

    // Answers one request (the server's handler).
    HttpResponse Handle(const HttpRequest& request);

private:
    void Start();
    void Save() const;  // with mutex_ held
    HttpResponse Serve(const HttpRequest& request);
    SjisString FramePage() const;
    SjisString ListPageLocked() const;
    SjisString DetailPageLocked(const RecorderReservation* reservation) const;
    bool Select(std::string_view query);
    void Enter(std::string_view body);
    void DeleteSelected();
    const RecorderReservation* Selected() const;

    const RecorderFamily family_;
    const TRdDefineItem model_;
    const std::string user_;
    const std::string password_;
    const std::filesystem::path stateFile_;
    mutable std::mutex mutex_;
    RecorderState state_;
    int selectedRdNo_ = 0;       // the reservation selected, 0 none
    bool slotSelected_ = false;  // the empty slot is selected
    std::set<size_t> drops_;     // ordinals (in log_) of the requests to drop
    std::vector<std::string> log_;
    uint16_t port_ = 0;
    std::unique_ptr<HttpServer> server_;
};
