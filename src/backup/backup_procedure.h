#pragma once
// The reservation backup tool without its window: a recorder's reservations into a
// reservation file (action 0), or a file's reservations into a recorder, replacing what
// it holds (action 1) or behind it (action 2). The window shows the progress, the
// messages and the result; this class drives the two recorder clients.
//
// The target client is fresh for every load: it knows neither the recorder's page
// number nor its list, and deleting every reservation works on both, while a bulk entry
// numbers its slots from the list's count. So a load first reads the target's list
// (frame check, list, option lists); only then action 1 deletes every reservation and
// enters the file's ones from slot 0, and action 2 enters them behind the reservations
// the recorder holds. A recorder that cannot be read is left untouched. After entering,
// the list is read back and compared with the file's reservations: what the recorder did
// not keep (a full recorder, a refused entry) fails the run, naming the titles.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/platform.h"
#include "recorder/recorder_client.h"
#include "records/recorders.h"

class RecorderModels;

// Values of the action list, in its order.
enum class BackupAction : int { SaveToFile = 0, LoadAsNew = 1, LoadInAddition = 2 };

// One side's recorder as the window's fields give it.
struct BackupRecorder {
    int modelIndex = -1;  // in the model list
    SjisString host;      // address with scheme ("http://RD-XS40"), may carry ":port"
    int port = 80;
    SjisString user;
    SjisString password;
    bool enablePassword = false;  // the record's flag; user and password are always sent
};

class BackupProcedure final {
public:
    // `models` must outlive the tool; `messages` shows the client's own warning.
    BackupProcedure(const RecorderModels& models, IDispatcher& dispatcher, IMessageBox& messages);
    ~BackupProcedure();
    BackupProcedure(const BackupProcedure&) = delete;
    BackupProcedure& operator=(const BackupProcedure&) = delete;

    // Copies a side into its client: the model definition and the recorder record.
    // False (nothing changed) when the model index is not in the list.
    bool setSource(const BackupRecorder& recorder);
    bool setTarget(const BackupRecorder& recorder);

    // Action 0: reads every reservation with its detail from the source recorder, then
    // writes them to `file` (atomically: a failure leaves the old file as it was).
    // False when a run is going on.
    bool startSave(const std::filesystem::path& file);
    // Actions 1 and 2 with the reservations of a file. False when a run is going on or
    // the list is empty.
    bool startLoad(const ReservationList& fromFile, bool replace);
    bool start(BackupAction action, const std::filesystem::path& file,
               const ReservationList& fromFile);
    bool running() const { return phase_ != Phase::Idle; }

    RecorderClient& sourceClient() { return *source_; }
    RecorderClient& targetClient() { return *target_; }
    const Recorder& sourceRecorder() const { return *sourceRecorder_; }
    const Recorder& targetRecorder() const { return *targetRecorder_; }
    // The reservations the target recorder held when the last load read its list.
    int targetHeld() const { return total_; }
    // After a load: the file's reservations found on the recorder when it was read back
    // (posted ones when it could not be), and the titles of those that were not.
    int enteredCount() const { return entered_; }
    const std::vector<SjisString>& missingTitles() const { return missing_; }
    // The last load deleted the recorder's reservations before entering.
    bool recorderEmptied() const { return emptied_; }
    // "N of M reservations were entered", after a deletion within "the recorder was
    // emptied; ...; the file is unchanged".
    std::string loadSummary() const;
    // The last save failed on the file, not on the recorder.
    bool fileFailed() const { return fileFailed_; }

    // Progress text for the progress window (the window disables itself), and its end.
    std::function<void(const SjisString& text)> onMessage;
    std::function<void()> onEndMessage;
    // The bar: `position` of `count`. Restarts at 0 for each phase (details read,
    // deletion passes, reservations entered).
    std::function<void(int position, int count)> onProgress;
    // The run succeeded: action 0 with the text to show, loads with an empty text (no
    // message box).
    std::function<void(const SjisString& text)> onCompleted;
    // The run failed: the model name of the failing client + "の処理中にエラーが発生しました。",
    // or the file could not be written, or reservations are missing after a load (their
    // titles on the following lines). A load that fails after the recorder was emptied
    // adds "the recorder was emptied; N of M reservations were entered; the file is
    // unchanged".
    std::function<void(const SjisString& text)> onFailed;
    // Load as new, once the target's list has been read and before anything is deleted:
    // whether to go on and empty a recorder that holds `held` reservations. Unset, it goes
    // on; false ends the run with onCancelled, the recorder untouched.
    std::function<bool(int held)> confirmEmptying;
    std::function<void()> onCancelled;
    // Why the last run failed, for logs (not for users).
    const std::string& errorText() const { return errorText_; }

private:
    enum class Phase : std::uint8_t { Idle, Saving, Reading, Deleting, Entering, Verifying };
    bool assign(const BackupRecorder& from, RecorderClient& client, Recorder& record);
    void connect(RecorderClient& client);
    void progress(int position, int count);
    void succeed(const SjisString& text);
    void fail(const SjisString& text, std::string why);
    void targetRead();
    void enterFileReservations();
    void readBack();
    void verifyEntries();

    const RecorderModels& models_;
    std::unique_ptr<Recorder> sourceRecorder_;
    std::unique_ptr<Recorder> targetRecorder_;
    std::unique_ptr<RecorderClient> source_;
    std::unique_ptr<RecorderClient> target_;
    ReservationList fromFile_;    // the reservations being loaded
    std::filesystem::path file_;  // the file being saved
    Phase phase_ = Phase::Idle;
    bool replace_ = false;
    int total_ = 0;    // reservations on the recorder before deleting
    int entered_ = 0;  // reservations entered so far
    // The target's reservations before entering (load in addition).
    ReservationList held_;
    std::vector<SjisString> missing_;
    std::string entryError_;  // why entering stopped, when it did
    bool emptied_ = false;
    bool fileFailed_ = false;
    std::string errorText_;
};
