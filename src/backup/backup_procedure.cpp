#include "backup/backup_procedure.h"

#include <algorithm>
#include <utility>

#include "records/recorder_models.h"

TRdRecBackup::TRdRecBackup(const TRdDefineItems& models, IDispatcher& dispatcher,
                           IMessageBox& messages)
    : models_(models),
      sourceRecorder_(std::make_unique<TDataRdItem>(models)),
      targetRecorder_(std::make_unique<TDataRdItem>(models)),
      source_(std::make_unique<TGetRdRec>(dispatcher, messages)),
      target_(std::make_unique<TGetRdRec>(dispatcher, messages)) {
    source_->Recorder = sourceRecorder_.get();
    target_->Recorder = targetRecorder_.get();
    Connect(*source_);
    Connect(*target_);
}

TRdRecBackup::~TRdRecBackup() = default;

bool TRdRecBackup::SetSource(const TRdBackupRecorder& recorder) {
    return Assign(recorder, *source_, *sourceRecorder_);
}

bool TRdRecBackup::SetTarget(const TRdBackupRecorder& recorder) {
    return Assign(recorder, *target_, *targetRecorder_);
}

bool TRdRecBackup::Assign(const TRdBackupRecorder& from, TGetRdRec& client, TDataRdItem& record) {
    if (from.ModelIndex < 0 || from.ModelIndex >= models_.Count()) return false;
    client.Model.Assign(models_.Item(from.ModelIndex));
    record.MatineCode = from.ModelIndex;
    record.Name = client.Model.Name;
    record.Host = from.Host;
    record.Port = from.Port;
    record.User = from.User;
    record.Password = from.Password;
    record.EnablePassword = from.EnablePassword ? 1 : 0;
    return true;
}

bool TRdRecBackup::Start(TRdBackupAction action, const std::filesystem::path& file,
                         const TRdScheduleItems& fromFile) {
    switch (action) {
        case TRdBackupAction::SaveToFile:
            return StartSave(file);
        case TRdBackupAction::LoadAsNew:
            return StartLoad(fromFile, true);
        case TRdBackupAction::LoadInAddition:
            return StartLoad(fromFile, false);
    }
    return false;
}

bool TRdRecBackup::StartSave(const std::filesystem::path& file) {
    if (Running() || file.empty()) return false;
    phase_ = Phase::Saving;
    file_ = file;
    errorText_.clear();
    Progress(0, 0);
    source_->ReadAllDetails();
    return true;
}

bool TRdRecBackup::StartLoad(const TRdScheduleItems& fromFile, bool replace) {
    if (Running() || fromFile.Count() == 0) return false;
    fromFile_.AssignFrom(fromFile);
    replace_ = replace;
    total_ = 0;
    entered_ = 0;
    errorText_.clear();
    // The recorder's page number and list first: both jobs below build on them.
    phase_ = Phase::Reading;
    if (OnMessage) OnMessage(J("情報を取得しています"));
    target_->ReadList();
    return true;
}

void TRdRecBackup::Connect(TGetRdRec& client) {
    client.OnMessage = [this](TGetRdRec&, const SjisString& text) {
        if (Running() && OnMessage) OnMessage(text);
    };
    client.OnEndMessage = [this](TGetRdRec&) {
        if (Running() && OnEndMessage) OnEndMessage();
    };
    client.OnError = [this](TGetRdRec& sender) {
        if (!Running()) return;
        Fail(sender.Model.Name + J("の処理中にエラーが発生しました。"), sender.ErrorText());
    };
    client.OnFinished = [this](TGetRdRec& sender) {
        if (phase_ == Phase::Reading && &sender == target_.get()) TargetRead();
    };
    client.OnItemDone = [this](TGetRdRec& sender, int index) {
        if (phase_ == Phase::Saving && &sender == source_.get()) {
            Progress(index, sender.Items.Count());
        } else if (phase_ == Phase::Entering && &sender == target_.get()) {
            // The slot index counts from the recorder's own reservations; the bar counts
            // the file's.
            Progress(++entered_, fromFile_.Count());
        }
    };
    client.OnDeleted = [this](TGetRdRec& sender, int count) {
        if (phase_ == Phase::Deleting && &sender == target_.get())
            Progress(std::min(count, total_), total_);
    };
    client.OnAllDeleted = [this](TGetRdRec& sender) {
        if (phase_ == Phase::Deleting && &sender == target_.get()) EnterFileReservations();
    };
    client.OnLoopDone = [this](TGetRdRec& sender) {
        if (phase_ == Phase::Entering && &sender == target_.get()) {
            Succeed({});
        } else if (phase_ == Phase::Saving && &sender == source_.get()) {
            const SjisString name = Utf8ToSjis(file_.string());
            if (!sender.Items.SaveToFile(file_)) {
                Fail(J("予約情報ファイル「") + name + J("」を保存できませんでした。"),
                     "cannot write " + file_.string());
                return;
            }
            Succeed(sender.Model.Name + J("の録画予約データを") + "\r\n" + name +
                    J("に保存しました。"));
        }
    };
}

void TRdRecBackup::TargetRead() {
    if (OnEndMessage) OnEndMessage();
    total_ = target_->Items.Count();
    if (!replace_) {
        EnterFileReservations();
        return;
    }
    phase_ = Phase::Deleting;
    Progress(0, total_);
    target_->DeleteAllReservations();
}

void TRdRecBackup::EnterFileReservations() {
    phase_ = Phase::Entering;
    entered_ = 0;
    Progress(0, fromFile_.Count());
    target_->EnterReservations(fromFile_);
}

void TRdRecBackup::Progress(int position, int count) {
    if (OnProgress) OnProgress(position, count);
}

void TRdRecBackup::Succeed(const SjisString& text) {
    phase_ = Phase::Idle;
    if (OnCompleted) OnCompleted(text);
}

void TRdRecBackup::Fail(const SjisString& text, std::string why) {
    phase_ = Phase::Idle;
    errorText_ = std::move(why);
    if (OnFailed) OnFailed(text);
}
