#pragma once
// An emulated networked recorder of either web-interface family, on HttpServer at
// 127.0.0.1: the frame-page family (netNaviVersion 0..2) and the script-page family
// (netNaviVersion 3). It serves CP932 pages built around the markers the client looks for,
// keeps the recorder-side context (a page number that changes at every start, the
// reservation or empty slot selected by the last detail-open request), holds option lists
// and reservations, and can misbehave on purpose (dropped connections, a password, down).
//
// State is seeded and inspected in-process through this class, or through a state file
// (formatRecorderState below) that is read at start and rewritten after every change.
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

#include "base/date_time.h"
#include "base/text_encoding.h"
#include "records/recorder_models.h"
#include "sim/http_server.h"

enum class RecorderFamily { Frame, Script };

// One choice of a select or script array: the value the forms carry and its caption.
struct RecorderOption {
    SjisString value;
    SjisString text;
    bool operator==(const RecorderOption&) const = default;
};

// A reservation as the recorder holds it: the decoded fields of the entry form that made
// it, in posted order (keys may repeat), and the recorder's own number.
struct RecorderReservation {
    int recorderNumber = 0;
    std::vector<std::pair<SjisString, SjisString>> fields;

    // The first field of that key, "" when there is none.
    SjisString field(std::string_view key) const;
    bool hasField(std::string_view key) const;
    // Replaces the first field of that key, or appends one.
    void setField(std::string_view key, SjisString value);
    bool operator==(const RecorderReservation&) const = default;
};

struct RecorderState {
    std::vector<RecorderOption> folders;
    std::vector<RecorderOption> genres;
    std::vector<RecorderOption> channels;  // frame-page family
    // Script-page family: the broadcast media, by the position the pages use
    // (0 terrestrial analogue, 1 terrestrial digital, 2 BS digital, 3 CS digital,
    // 4..6 line inputs), and the channel arrays "uva", "bsa", "uvd", "bsd", "csd".
    std::vector<RecorderOption> media;
    std::array<std::vector<RecorderOption>, 5> channelLists;
    std::array<SjisString, 3> priorities;
    std::vector<RecorderReservation> reservations;
    int nextRecorderNumber = 1;  // the number the next new reservation gets
    int pageNo = 0;              // the page number of the recorder's current start
    bool operator==(const RecorderState&) const = default;
};

// Option lists of a typical recorder and no reservations.
RecorderState defaultRecorderState();
// defaultRecorderState with three reservations around `today`, for the demo mode.
RecorderState demoRecorderState(RecorderFamily family, const DateTime& today);

// The state file: CP932 lines "key=value" after the line "TavimoraRecorderState=1":
//   pageNo=<n>, nextRecorderNumber=<n>,
//   Folder=, Genre=, Channel=, Media= <value> TAB <text>,
//   ChannelList=<1..5> TAB <value> TAB <text>, Priority=<value> (three lines),
//   Reservation=<recorderNumber>, followed by its Field=<key> TAB <value> lines.
// In values "%", TAB, CR and LF are written as %25, %09, %0D, %0A. An option list that the
// file does not mention keeps the defaults. Parsing throws std::runtime_error when the
// first line is not the header.
SjisString formatRecorderState(const RecorderState& state);
RecorderState parseRecorderState(std::string_view text);
RecorderState loadRecorderStateFile(const std::filesystem::path& path);

// A reservation as a client would have entered it, the options not named here at their
// first codes; for seeding the emulator (and the demo mode).
struct RecorderSeed {
    SjisString title{};
    SjisString channel{};  // frame-page family: the channel option value
    int medium = 0;        // script-page family: broadcast medium position (see Media)
    int listPosition = 0;  // script-page family: position in the medium's channel array
    SjisString date{};     // "yyyy/mm/dd(aaa)", or a repeat code ("2" Monday, "11" daily ...)
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;
    bool exec = true;
    int encoder = 0;  // 0-based
    SjisString genre = "0";
    SjisString detail{};
};
RecorderReservation seedReservation(RecorderFamily family, const RecorderState& options,
                                    const RecorderSeed& seed);
// seedReservation added to `state` under the next free number.
void addSeededReservation(RecorderFamily family, RecorderState& state, const RecorderSeed& seed);

// An urlencoded form body as a browser-facing device reads it: fields split at "&",
// key and value at the first "=", "%XX" decoded and "+" read as a space.
std::vector<std::pair<SjisString, SjisString>> decodeFormBody(std::string_view body);

struct RecorderSimConfig {
    RecorderFamily family = RecorderFamily::Frame;
    // Page variants: Ex5 upper-case list tags, encoderMax (encoder column), netNaviVersion
    // (2 or more: unquoted markers; 0: the plain description box), netNaviSelectStyle.
    RecorderModel model;
    // Basic authentication when User is not empty.
    std::string user;
    std::string password;
    // Read at start when it exists, rewritten after every change; empty: none.
    std::filesystem::path stateFile;
    // Without a state file: the state to start from (default option lists otherwise).
    std::unique_ptr<RecorderState> initial;
    uint16_t port = 0;  // 0: any free port
    // A full recorder: new entries beyond this many reservations are answered as usual
    // but not kept. 0: no limit.
    size_t capacity = 0;
    // Another device changing the reservations between two of a client's jobs: when the
    // frame page is asked for the changeAtFrame-th time (from 1), the state becomes
    // changeTo (the page number of this start stays) before the page is served. 0: never.
    int changeAtFrame = 0;
    std::unique_ptr<RecorderState> changeTo;
};

class RecorderSim final {
public:
    // Starts serving at once. Throws std::runtime_error (port taken, bad state file).
    explicit RecorderSim(RecorderSimConfig config);
    ~RecorderSim();
    RecorderSim(const RecorderSim&) = delete;
    RecorderSim& operator=(const RecorderSim&) = delete;

    const SjisString& host() const;  // "http://127.0.0.1", for a recorder entry's Host
    uint16_t port() const { return port_; }
    RecorderFamily family() const { return family_; }
    const RecorderModel& model() const { return model_; }
    int pageNo() const;

    RecorderState state() const;
    // Replaces the state (the page number of this start stays) and saves it.
    void setState(RecorderState state);
    std::vector<RecorderReservation> reservations() const;
    // Appends a reservation (numbered when its recorderNumber is 0) and saves.
    void addReservation(RecorderReservation reservation);

    // Faults. Of the requests from now on, let `after` through and drop the `count` after
    // them (closing the connection without an answer). Calls add up.
    void dropConnections(int count, int after = 0);
    // Stops serving (connections are refused) / serves again on the same port, as after a
    // restart: a new page number and no selection.
    void down();
    void up();
    bool isUp() const;

    // Requests that reached the recorder (dropped ones included), in order, across
    // restarts; each as method, path and "?" + query when there is one.
    std::vector<std::string> requestLog() const;
    size_t requestCount() const;
    // Forgets the log (and any drops still planned).
    void clearRequestLog();

    // The pages as they would be served now (the benchmark parses them directly):
    // the list, and the detail form page of reservation `index` (the count: empty slot).
    SjisString listPage() const;
    SjisString detailPage(int index) const;

    // Answers one request (the server's handler).
    HttpResponse handle(const HttpRequest& request);

private:
    void start();
    void save() const;                       // with mutex_ held
    void replaceState(RecorderState state);  // with mutex_ held
    HttpResponse serve(const HttpRequest& request);
    SjisString framePage() const;
    SjisString listPageLocked() const;
    SjisString detailPageLocked(const RecorderReservation* reservation) const;
    bool select(std::string_view query);
    void enter(std::string_view body);
    void deleteSelected();
    const RecorderReservation* selected() const;

    const RecorderFamily family_;
    const RecorderModel model_;
    const std::string user_;
    const std::string password_;
    const std::filesystem::path stateFile_;
    const size_t capacity_;
    int changeAtFrame_;
    std::unique_ptr<RecorderState> changeTo_;
    int frameRequests_ = 0;
    mutable std::mutex mutex_;
    RecorderState state_;
    int selectedRecorderNumber_ = 0;  // the reservation selected, 0 none
    bool slotSelected_ = false;       // the empty slot is selected
    std::set<size_t> drops_;          // ordinals (in log_) of the requests to drop
    std::vector<std::string> log_;
    uint16_t port_ = 0;
    std::unique_ptr<HttpServer> server_;
};
