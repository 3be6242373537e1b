#pragma once
// The job runners: one RecorderRunner per configured recorder, held by the one RecorderRunners
// of the process. A runner owns its recorder's client, reads the reservation list when
// told to refresh, admits one user job at a time (enter, change, delete, read detail),
// turns a failed job into a warning naming the operation, keeps the guide's reserved
// marks current and writes the debug log of the conversation when asked to.
//
// Everything runs on the UI thread: the 1 s timer, the clients' events, message boxes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "base/platform.h"
#include "recorder/matcher.h"
#include "recorder/progress_messages.h"
#include "recorder/recorder_client.h"
#include "records/recorders.h"
#include "records/reservation.h"

class Configuration;
class ProgrammeList;
class RecorderRunners;

// jobKind values: the user job a runner has admitted.
enum : std::uint8_t {
    kJobIdle = 0,
    kJobDetail = 2,
    kJobEntry = 3,
    kJobDelete = 4,
    kJobChange = 5,
};

// listState values.
enum : std::uint8_t {
    kListDue = 0,      // a list read is due
    kListReading = 1,  // a list read is running
    kListRead = 2,     // the list has been read
};

class RecorderRunner final {
public:
    // Made by RecorderRunners::rebuild; `recorder` is copied, so that a configuration
    // replaced under a running job never leaves the client with a dangling record.
    RecorderRunner(RecorderRunners& owner, const Recorder& recorder, const RecorderModel& model,
                   int recorderIndex, int encoderBase);
    ~RecorderRunner();
    RecorderRunner(const RecorderRunner&) = delete;
    RecorderRunner& operator=(const RecorderRunner&) = delete;

    RecorderRunners& owner() const { return owner_; }
    RecorderClient& client() { return *client_; }
    const RecorderClient& client() const { return *client_; }
    // The recorder record the client talks to (this runner's copy).
    const Recorder& recorder() const { return *recorder_; }

    // A copy of the client's list, taken at each list read: the index of a new
    // reservation, and what the reserved marks are matched against (it stays whole while
    // the client re-reads its own list).
    ReservationList items;
    std::uint8_t jobKind = kJobIdle;
    std::uint8_t listState = kListDue;
    int recorderIndex = 0;  // position in the recorder list
    bool readOk = false;
    int countdown = 0;    // timer ticks before the next list read
    int encoderBase = 0;  // encoderMax of every recorder before this one

    // Each true when the job was admitted; false (nothing done) while another user job
    // of this recorder is admitted, or when `index` is not a position of `items`. A job
    // asked for while an automatic list read runs is admitted and waits for the read to
    // end, then starts. Every job reads the list first: a new entry goes into the empty
    // slot of that list, and a change, delete or detail read acts on reservation `index`
    // of `items` where the fresh list has it. When it is gone, or the fresh list holds
    // more than one like it, the job stops before it touches the recorder and the warning
    // of its kind names it (its title); the list is read again at the next tick.
    bool startEntry(const Reservation& reservation);
    bool startChange(int index, const Reservation& reservation);
    bool startDelete(int index);
    bool startReadDetail(int index);

    // The client's live list (with the details read last).
    const ReservationList& list() const { return client_->items; }
    // A list read is due at the next tick.
    void reset();
    // One timer tick: starts the due list read, or counts down to it. A runner with a
    // user job admitted waits: the job reads the list itself.
    void tick();
    // Drops the conversation: results still on their way are ignored from now on.
    void stop();
    // A list read started by the timer is running.
    bool listReadRunning() const { return listReadRunning_; }

    std::function<void(RecorderRunner& sender)> onListChanged;
    // The detail of reservation `index` has been merged into Items.
    std::function<void(RecorderRunner& sender, int index)> onDetailChanged;

private:
    struct Pending;
    bool admit(std::uint8_t kind, const Reservation* listed, const Reservation* reservation);
    void startPending();
    void startJob(std::uint8_t kind, const Reservation* reservation);
    void remember(const Reservation& reservation);
    void placed(const RecorderClient& client);
    void targetMissing();
    void jobEnded();
    void readEnded();
    void jobFailed();
    void showMessage(const SjisString& text);
    void endMessage();
    void hideMessages();
    void log(const SjisString& stepName, const SjisString& text, bool received);

    RecorderRunners& owner_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<RecorderClient> client_;
    std::unique_ptr<Pending> pending_;  // a user job waiting for the list read
    bool listReadRunning_ = false;
    int detailIndex_ = -1;  // the reservation of the running detail read
    // Entry and delete: the reservation asked for, and how many like it the list held
    // before the job (the list read back must show one more or one fewer).
    std::unique_ptr<Reservation> asked_;
    // Change, delete, detail: the listed reservation the job acts on.
    std::unique_ptr<Reservation> target_;
    int askedBefore_ = 0;
    int shownMessages_ = 0;  // progress messages shown and not yet taken away
};

class RecorderRunners final {
public:
    // `config` supplies the recorder list, the models, the channel table and the debug
    // switch; it must outlive the runners. The timer is created disabled.
    RecorderRunners(const Configuration& config, const Platform& platform);
    ~RecorderRunners();
    RecorderRunners(const RecorderRunners&) = delete;
    RecorderRunners& operator=(const RecorderRunners&) = delete;

    // Stops the timer and makes one runner per configured recorder, in list order, each
    // with a copy of its model. The timer stays stopped. Always true.
    bool rebuild();
    // Every runner reads its list at the next tick; starts the timer.
    void refreshAll();
    // Stops every client's transfers and the timer.
    void stopAll();
    // Reads the detail of reservation `itemIndex` of recorder `recorderIndex`; ends with
    // onDetailChanged with the position the reservation has in the list the job read.
    // False when the recorder is busy, or the recorder or reservation does not exist.
    bool readDetail(int recorderIndex, int itemIndex);

    RecorderRunner& items(int i) { return *items_.at(static_cast<size_t>(i)); }
    const RecorderRunner& items(int i) const { return *items_.at(static_cast<size_t>(i)); }
    int count() const { return static_cast<int>(items_.size()); }
    void clear();

    // The progress window; null (the default) shows nothing. The view must outlive the
    // runners or be reset to null first.
    void setProgressView(IProgressView* view) { progress_ = view; }
    IProgressView* progressView() const { return progress_; }
    // Hooks the guide cache's reserved-mark seam to the runners' lists and marks the
    // cache against them now; null takes the hook out again. The cache must outlive the
    // runners or be disconnected first (the destructor disconnects it).
    void connectGuide(ProgrammeList* cache);
    // Marks the guide's reserved programmes against every runner's list.
    void markReservedProgrammes();
    // Every runner's list, in recorder-list order, for the matcher.
    ReservationLists reservationLists() const;

    const Configuration& config() const { return config_; }
    IMessageBox& messages() const { return messages_; }
    IDispatcher& dispatcher() const { return dispatcher_; }
    const std::filesystem::path& folder() const { return folder_; }
    bool timerEnabled() const { return timer_->enabled(); }

    // The recorder and reservation of the last readDetail that was admitted (the
    // reservation's position follows the list the job read).
    int detailRecorderIndex = -1;
    int detailItemIndex = -1;

    std::function<void(RecorderRunners& sender, int recorderIndex)> onListChanged;
    // The detail of reservation `itemIndex` of recorder `recorderIndex` has been read.
    std::function<void(RecorderRunners& sender, int recorderIndex, int itemIndex)> onDetailChanged;
    // A runner has been added.
    std::function<void(RecorderRunners& sender)> onChanged;
    // A user job of recorder `recorderIndex` failed: `text` is the warning that is shown.
    std::function<void(RecorderRunners& sender, int recorderIndex, const SjisString& text)>
        onWarning;
    // Raises onWarning, then shows the warning box.
    void warn(int recorderIndex, const SjisString& text);

private:
    void onTimer();

    const Configuration& config_;
    IMessageBox& messages_;
    IDispatcher& dispatcher_;
    std::filesystem::path folder_;
    std::unique_ptr<ITimer> timer_;
    bool timerWanted_ = false;  // between refreshAll and stopAll / Rebuild
    IProgressView* progress_ = nullptr;
    ProgrammeList* guide_ = nullptr;
    std::vector<std::unique_ptr<RecorderRunner>> items_;
};
