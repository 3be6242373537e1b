#include "backup/backup_procedure.h"

#include <algorithm>
#include <utility>

#include "records/recorder_models.h"

BackupProcedure::BackupProcedure(const RecorderModels& models, IDispatcher& dispatcher,
                                 IMessageBox& messages)
    : models_(models),
      sourceRecorder_(std::make_unique<Recorder>(models)),
      targetRecorder_(std::make_unique<Recorder>(models)),
      source_(std::make_unique<RecorderClient>(dispatcher, messages)),
      target_(std::make_unique<RecorderClient>(dispatcher, messages)) {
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
    return false;
}

bool BackupProcedure::startSave(const std::filesystem::path& file) {
    if (running() || file.empty()) return false;
    phase_ = Phase::Saving;
    file_ = file;
    errorText_.clear();
    progress(0, 0);
    source_->readAllDetails();
    return true;
}

bool BackupProcedure::startLoad(const ReservationList& fromFile, bool replace) {
    if (running() || fromFile.count() == 0) return false;
    fromFile_.assignFrom(fromFile);
    replace_ = replace;
    total_ = 0;
    entered_ = 0;
    errorText_.clear();
    // The recorder's page number and list first: both jobs below build on them.
    phase_ = Phase::Reading;
    if (onMessage) onMessage(J("情報を取得しています"));
    target_->readList();
    return true;
}

void BackupProcedure::connect(RecorderClient& client) {
    client.onMessage = [this](RecorderClient&, const SjisString& text) {
        if (running() && onMessage) onMessage(text);
    };
    client.onEndMessage = [this](RecorderClient&) {
        if (running() && onEndMessage) onEndMessage();
    };
    client.onError = [this](RecorderClient& sender) {
        if (!running()) return;
        fail(sender.model.name + J("の処理中にエラーが発生しました。"), sender.errorText());
    };
    client.onFinished = [this](RecorderClient& sender) {
        if (phase_ == Phase::Reading && &sender == target_.get()) targetRead();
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
            succeed({});
        } else if (phase_ == Phase::Saving && &sender == source_.get()) {
            const SjisString name = utf8ToSjis(file_.string());
            if (!sender.items.saveToFile(file_)) {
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
    if (!replace_) {
        enterFileReservations();
        return;
    }
    phase_ = Phase::Deleting;
    progress(0, total_);
    target_->deleteAllReservations();
}

void BackupProcedure::enterFileReservations() {
    phase_ = Phase::Entering;
    entered_ = 0;
    progress(0, fromFile_.count());
    target_->enterReservations(fromFile_);
}

void BackupProcedure::progress(int position, int count) {
    if (onProgress) onProgress(position, count);
}

void BackupProcedure::succeed(const SjisString& text) {
    phase_ = Phase::Idle;
    if (onCompleted) onCompleted(text);
}

void BackupProcedure::fail(const SjisString& text, std::string why) {
    phase_ = Phase::Idle;
    errorText_ = std::move(why);
    if (onFailed) onFailed(text);
}
