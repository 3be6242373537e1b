/*
 * Runs a reservation backup between two recorder clients as a phase machine. Saving reads every
 * detail from the source and writes the file. Loading reads the target's list, optionally confirms
 * and deletes everything, enters the file's reservations, then reads the list back to check each
 * one got in. Client callbacks act only for the expected phase and sender, so stray or late events
 * are ignored. Each run ends in succeed or fail, which return to Idle before notifying.
 */
#include "backup/backup_procedure.h"

#include <algorithm>
#include <utility>

#include "records/recorder_models.h"

namespace {

// What a reservation read back from the list page must still show: title, date or
// repeat, start and stop. The channel is left out: the file holds the posted value,
// the list its caption.
constexpr unsigned kEnteredKeys = kKeyTitle | kKeyDays | kKeyStart | kKeyStop;

// Takes one reservation like `wanted` out of `found`; false when there is none.
bool takeOne(std::vector<const Reservation*>& found, const Reservation& wanted) {
    // Only the first match is erased, so each duplicate in the file must find its own entry.
    auto at = std::find_if(found.begin(), found.end(), [&wanted](const Reservation* r) {
        return sameReservation(*r, wanted, kEnteredKeys);
    });
    if (at == found.end()) return false;
    found.erase(at);
    return true;
}

}  // namespace

BackupProcedure::BackupProcedure(const RecorderModels& models, IDispatcher& dispatcher,
                                 IMessageBox& messages)
    : models_(models),
      sourceRecorder_(std::make_unique<Recorder>(models)),
      targetRecorder_(std::make_unique<Recorder>(models)),
      source_(std::make_unique<RecorderClient>(dispatcher, messages)),
      target_(std::make_unique<RecorderClient>(dispatcher, messages)) {
    // The clients point at Recorder objects owned here, so the pointers stay valid for the
    // procedure's lifetime.
    source_->recorder = sourceRecorder_.get();
    target_->recorder = targetRecorder_.get();
    connect(*source_);
    connect(*target_);
}

BackupProcedure::~BackupProcedure() = default;

bool BackupProcedure::setSource(const BackupRecorder& recorder) {
    return assign(recorder, *source_, *sourceRecorder_);
}

bool BackupProcedure::setTarget(const BackupRecorder& recorder) {
    return assign(recorder, *target_, *targetRecorder_);
}

bool BackupProcedure::assign(const BackupRecorder& from, RecorderClient& client, Recorder& record) {
    // An index outside the model list, -1 included, leaves the client and record untouched.
    if (from.modelIndex < 0 || from.modelIndex >= models_.count()) return false;
    client.model.assign(models_.item(from.modelIndex));
    record.modelIndex = from.modelIndex;
    record.name = client.model.name;
    record.host = from.host;
    record.port = from.port;
    record.user = from.user;
    record.password = from.password;
    record.enablePassword = from.enablePassword ? 1 : 0;
    return true;
}

bool BackupProcedure::start(BackupAction action, const std::filesystem::path& file,
                            const ReservationList& fromFile) {
    switch (action) {
        case BackupAction::SaveToFile:
            return startSave(file);
        case BackupAction::LoadAsNew:
            return startLoad(fromFile, true);
        case BackupAction::LoadInAddition:
            return startLoad(fromFile, false);
    }
    // Reached only for a value outside the enumerators.
    return false;
}

bool BackupProcedure::startSave(const std::filesystem::path& file) {
    // A save is refused while a run is active or without a file name.
    if (running() || file.empty()) return false;
    phase_ = Phase::Saving;
    file_ = file;
    fileFailed_ = false;
    errorText_.clear();
    progress(0, 0);
    source_->readAllDetails();
    return true;
}

bool BackupProcedure::startLoad(const ReservationList& fromFile, bool replace) {
    // An empty file list is refused, since there would be nothing to enter or verify.
    if (running() || fromFile.count() == 0) return false;
    fromFile_.assignFrom(fromFile);
    replace_ = replace;
    total_ = 0;
    entered_ = 0;
    held_.clear();
    missing_.clear();
    entryError_.clear();
    emptied_ = false;
    errorText_.clear();
    // The recorder's page number and list first: both jobs below build on them.
    phase_ = Phase::Reading;
    if (onMessage) onMessage(J("情報を取得しています"));
    target_->readList();
    return true;
}

void BackupProcedure::connect(RecorderClient& client) {
    // Messages are forwarded only while running, dropping any that arrive after completion.
    client.onMessage = [this](RecorderClient&, const SjisString& text) {
        if (running() && onMessage) onMessage(text);
    };
    client.onEndMessage = [this](RecorderClient&) {
        if (running() && onEndMessage) onEndMessage();
    };
    client.onError = [this](RecorderClient& sender) {
        if (!running()) return;
        SjisString text = sender.model.name + J("の処理中にエラーが発生しました。");
        // An error while entering does not end the run at once: the read-back reports which titles
        // failed, and entryError_ keeps the client's reason.
        if (phase_ == Phase::Entering) {
            // Read back what did get in, to name what did not.
            entryError_ = sender.errorText();
            readBack();
            return;
        }
        if (phase_ == Phase::Verifying) {
            // Past the deletion the user must know the recorder lost its own reservations.
            text += "\r\n" + loadSummary();
            if (!entryError_.empty()) entryError_ += "; ";
            entryError_ += sender.errorText();
            fail(text, entryError_);
            return;
        }
        fail(text, sender.errorText());
    };
    client.onFinished = [this](RecorderClient& sender) {
        // Only the target's reads advance the machine; the same callback means "list read" or
        // "verification read" depending on the phase.
        if (phase_ == Phase::Reading && &sender == target_.get()) targetRead();
        if (phase_ == Phase::Verifying && &sender == target_.get()) verifyEntries();
    };
    client.onItemDone = [this](RecorderClient& sender, int index) {
        if (phase_ == Phase::Saving && &sender == source_.get()) {
            progress(index, sender.items.count());
        } else if (phase_ == Phase::Entering && &sender == target_.get()) {
            // The slot index counts from the recorder's own reservations; the bar counts
            // the file's.
            progress(++entered_, fromFile_.count());
        }
    };
    client.onDeleted = [this](RecorderClient& sender, int count) {
        if (phase_ == Phase::Deleting && &sender == target_.get())
            progress(std::min(count, total_), total_);
    };
    client.onAllDeleted = [this](RecorderClient& sender) {
        if (phase_ == Phase::Deleting && &sender == target_.get()) enterFileReservations();
    };
    client.onLoopDone = [this](RecorderClient& sender) {
        if (phase_ == Phase::Entering && &sender == target_.get()) {
            // The entry pages answer alike whether the recorder kept the entry or not.
            readBack();
        } else if (phase_ == Phase::Saving && &sender == source_.get()) {
            const SjisString name = utf8ToSjis(file_.string());
            if (!sender.items.saveToFile(file_)) {
                fileFailed_ = true;
                fail(J("予約情報ファイル「") + name + J("」を保存できませんでした。"),
                     "cannot write " + file_.string());
                return;
            }
            succeed(sender.model.name + J("の録画予約データを") + "\r\n" + name +
                    J("に保存しました。"));
        }
    };
}

void BackupProcedure::targetRead() {
    if (onEndMessage) onEndMessage();
    total_ = target_->items.count();
    held_.clear();
    held_.assignFrom(target_->items);
    // Loading in addition skips confirmation and deletion and goes straight to entering.
    if (!replace_) {
        enterFileReservations();
        return;
    }
    // Without a confirmEmptying handler the recorder is emptied without asking.
    if (confirmEmptying && !confirmEmptying(total_)) {
        phase_ = Phase::Idle;
        if (onCancelled) onCancelled();
        return;
    }
    phase_ = Phase::Deleting;
    progress(0, total_);
    target_->deleteAllReservations();
}

void BackupProcedure::enterFileReservations() {
    // emptied_ is set only here, after deletion completed, so the summary mentions emptying only
    // when it happened.
    emptied_ = replace_;
    phase_ = Phase::Entering;
    entered_ = 0;
    progress(0, fromFile_.count());
    target_->enterReservations(fromFile_);
}

void BackupProcedure::readBack() {
    phase_ = Phase::Verifying;
    if (onMessage) onMessage(J("情報を取得しています"));
    target_->readList();
}

void BackupProcedure::verifyEntries() {
    if (onEndMessage) onEndMessage();
    // The recorder's list now, less what it held before (load in addition), must hold
    // each reservation of the file; duplicates count one by one.
    std::vector<const Reservation*> found;
    // The pointers refer into the target's items and are used only within this call.
    for (int i = 0; i < target_->items.count(); ++i) found.push_back(&target_->items[i]);
    if (!replace_) {
        // Pre-existing reservations are removed first so they cannot be mistaken for entered ones;
        // unmatched ones are ignored.
        for (int i = 0; i < held_.count(); ++i) takeOne(found, held_[i]);
    }
    missing_.clear();
    for (int i = 0; i < fromFile_.count(); ++i)
        if (!takeOne(found, fromFile_[i])) missing_.push_back(fromFile_[i].title);
    // For example, 5 reservations in the file with 2 missing gives entered_ = 3.
    entered_ = fromFile_.count() - static_cast<int>(missing_.size());
    if (missing_.empty()) {
        succeed({});
        return;
    }
    SjisString text = target_->model.name +
                      (entryError_.empty() ? J("に登録されなかった予約があります。")
                                           : J("の処理中にエラーが発生しました。")) +
                      "\r\n" + loadSummary() + "\r\n" + "not entered:";
    for (const SjisString& title : missing_) text += "\r\n" + title;
    // The user text lists the titles; errorText_ gets the client's error or, otherwise, the
    // missing count.
    fail(text, entryError_.empty()
                   ? std::to_string(missing_.size()) + " reservations missing after entering"
                   : entryError_);
}

std::string BackupProcedure::loadSummary() const {
    const std::string counts = std::to_string(entered_) + " of " +
                               std::to_string(fromFile_.count()) + " reservations were entered";
    // Example: "the recorder was emptied; 3 of 5 reservations were entered; the file is
    // unchanged".
    return emptied_ ? "the recorder was emptied; " + counts + "; the file is unchanged" : counts;
}

void BackupProcedure::progress(int position, int count) {
    if (onProgress) onProgress(position, count);
}

void BackupProcedure::succeed(const SjisString& text) {
    // The phase returns to Idle before the callback, so a handler can start another run at once.
    phase_ = Phase::Idle;
    if (onCompleted) onCompleted(text);
}

void BackupProcedure::fail(const SjisString& text, std::string why) {
    phase_ = Phase::Idle;
    // errorText_ holds the technical reason while the user-facing text goes to onFailed.
    errorText_ = std::move(why);
    if (onFailed) onFailed(text);
}
