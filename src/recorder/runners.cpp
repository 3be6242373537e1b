#include "recorder/runners.h"

#include <exception>
#include <utility>

#include "recorder/debug_log.h"
#include "records/configuration.h"
#include "records/programme.h"
#include "records/recorder_models.h"

namespace {

constexpr int kTimerIntervalMs = 1000;
// Ticks before a failed job's recorder is read again.
constexpr int kRetryTicks = 5;

SjisString failureText(std::uint8_t kind) {
    switch (kind) {
        case kJobDetail:
            return J("予約データの詳細取得に失敗しました。");
        case kJobEntry:
            return J("予約の登録に失敗しました。");
        case kJobDelete:
            return J("予約の削除に失敗しました。");
        case kJobChange:
            return J("予約の変更に失敗しました。");
        default:
            return {};
    }
}

// What an entry or delete must have changed in the list read back: how many reservations
// look like it by title, start and stop time.
constexpr unsigned kEffectKeys = kKeyTitle | kKeyStart | kKeyStop;

// A copy that keeps the recorder's own number, which identifies it on the script pages.
void copyListed(Reservation& to, const Reservation& from) {
    to.assign(from);
    to.recorderNumber = from.recorderNumber;
}

void takeList(ReservationList& to, const ReservationList& from) {
    to.assignFrom(from);
    for (int i = 0; i < from.count(); ++i)
        to.items(i).recorderNumber = from.items(i).recorderNumber;
}

// Whether two reads of the list hold the same reservations in the same order.
bool sameOrder(const ReservationList& a, const ReservationList& b, unsigned keys) {
    if (a.count() != b.count()) return false;
    for (int i = 0; i < a.count(); ++i)
        if (!sameReservation(a.items(i), b.items(i), keys)) return false;
    return true;
}

}  // namespace

// A user job admitted while the list read runs.
struct RecorderRunner::Pending {
    std::uint8_t kind = kJobIdle;
    std::unique_ptr<Reservation> reservation;  // entry and change
};

// --- RecorderRunner ---------------------------------------------------------------

RecorderRunner::RecorderRunner(RecorderRunners& owner, const Recorder& recorder,
                               const RecorderModel& model, int position, int firstEncoder)
    : recorderIndex(position),
      encoderBase(firstEncoder),
      owner_(owner),
      recorder_(std::make_unique<Recorder>(recorder.models())),
      client_(std::make_unique<RecorderClient>(owner.dispatcher(), owner.messages())) {
    recorder_->assign(recorder);
    client_->recorder = recorder_.get();
    client_->model.assign(model);

    RecorderClient& c = *client_;
    c.onError = [this](RecorderClient&) {
        if (listReadRunning_) {
            readOk = false;
            countdown = kRetryTicks;
            listState = kListDue;
            readEnded();
        } else {
            jobFailed();
        }
    };
    c.onFinished = [this](RecorderClient&) {
        if (listReadRunning_)
            readEnded();
        else
            jobEnded();
    };
    c.onListRead = [this](RecorderClient& client) {
        takeList(items, client.items);
        readOk = true;
        listState = kListRead;
        owner_.markReservedProgrammes();
        if (onListChanged) onListChanged(*this);
    };
    c.onDetailRead = [this](RecorderClient& client) {
        const int index = detailIndex_;
        detailIndex_ = -1;
        if (sameOrder(items, client.items, client.listedKeys())) {
            items.mergeDetails(client.items);
        } else {
            // The read found the list changed: the details go with the reservations as
            // the recorder holds them now.
            takeList(items, client.items);
            owner_.markReservedProgrammes();
            if (onListChanged) onListChanged(*this);
        }
        if (onDetailChanged) onDetailChanged(*this, index);
    };
    c.onPlaced = [this](RecorderClient& client) { placed(client); };
    c.onTargetMissing = [this](RecorderClient&, bool) { targetMissing(); };
    c.onMessage = [this](RecorderClient&, const SjisString& text) { showMessage(text); };
    c.onEndMessage = [this](RecorderClient&) { endMessage(); };
    c.onRequestLog = [this](RecorderClient&, const SjisString& step, const SjisString& text) {
        log(step, text, false);
    };
    c.onReceiveLog = [this](RecorderClient&, const SjisString& step, const SjisString& text) {
        log(step, text, true);
    };
}

RecorderRunner::~RecorderRunner() = default;

bool RecorderRunner::startEntry(const Reservation& reservation) {
    return admit(kJobEntry, nullptr, &reservation);
}

bool RecorderRunner::startChange(int index, const Reservation& reservation) {
    if (index < 0 || index >= items.count()) return false;
    return admit(kJobChange, &items.items(index), &reservation);
}

bool RecorderRunner::startDelete(int index) {
    if (index < 0 || index >= items.count()) return false;
    return admit(kJobDelete, &items.items(index), nullptr);
}

bool RecorderRunner::startReadDetail(int index) {
    if (index < 0 || index >= items.count()) return false;
    return admit(kJobDetail, &items.items(index), nullptr);
}

void RecorderRunner::reset() {
    countdown = 0;
    listState = kListDue;
}

void RecorderRunner::tick() {
    if (listState != kListDue || jobKind != kJobIdle || listReadRunning_) return;
    if (countdown > 0) {
        --countdown;
        return;
    }
    listReadRunning_ = true;
    listState = kListReading;
    client_->readList();
}

void RecorderRunner::stop() {
    client_->http().stop();
    pending_.reset();
    hideMessages();
}

bool RecorderRunner::admit(std::uint8_t kind, const Reservation* listed,
                           const Reservation* reservation) {
    if (jobKind != kJobIdle) return false;
    jobKind = kind;
    // The reservation the user picked, as the list showed it: the job finds it again in
    // the list it reads first, wherever the recorder has moved it by then.
    target_.reset();
    if (listed) {
        target_ = std::make_unique<Reservation>();
        copyListed(*target_, *listed);
    }
    if (!listReadRunning_) {
        startJob(kind, reservation);
        return true;
    }
    // Starting now would replace the read's steps and leave a half-read list behind:
    // the job waits for the read instead.
    pending_ = std::make_unique<Pending>();
    pending_->kind = kind;
    if (reservation) {
        pending_->reservation = std::make_unique<Reservation>();
        pending_->reservation->assign(*reservation);
    }
    return true;
}

void RecorderRunner::startPending() {
    std::unique_ptr<Pending> job = std::move(pending_);
    startJob(job->kind, job->reservation.get());
}

void RecorderRunner::startJob(std::uint8_t kind, const Reservation* reservation) {
    asked_.reset();
    switch (kind) {
        case kJobEntry:
            remember(*reservation);
            client_->enterNewReservation(*reservation);
            break;
        case kJobChange:
            client_->changeReservation(*target_, *reservation);
            break;
        case kJobDelete:
            remember(*target_);
            client_->deleteReservation(*target_);
            break;
        case kJobDetail:
            client_->readDetail(*target_);
            break;
        default:
            break;
    }
}

void RecorderRunner::remember(const Reservation& reservation) {
    asked_ = std::make_unique<Reservation>();
    asked_->assign(reservation);
}

void RecorderRunner::placed(const RecorderClient& client) {
    // Counted in the list the job has just read, not in the runner's older copy.
    if (asked_) askedBefore_ = countSame(client.items, *asked_, kEffectKeys);
    if (jobKind == kJobDetail) {
        detailIndex_ = client.index;
        if (owner_.detailRecorderIndex == recorderIndex) owner_.detailItemIndex = client.index;
    }
}

void RecorderRunner::targetMissing() {
    const std::uint8_t kind = jobKind;
    jobKind = kJobIdle;
    asked_.reset();
    detailIndex_ = -1;
    const std::unique_ptr<Reservation> target = std::move(target_);
    // The list on show is out of date: read it again at the next tick.
    reset();
    SjisString text = failureText(kind);
    if (target) text += "\n" + target->title;
    // Last: the box is modal, and nothing of this runner is touched after it.
    if (!text.empty()) owner_.warn(recorderIndex, text);
}

void RecorderRunner::jobEnded() {
    const std::uint8_t kind = jobKind;
    jobKind = kJobIdle;
    target_.reset();
    if (!asked_) return;
    const std::unique_ptr<Reservation> asked = std::move(asked_);
    // The recorder answers a refused entry (a full recorder) like a kept one: only the
    // list read back tells.
    const int after = countSame(items, *asked, kEffectKeys);
    const bool tookEffect = kind == kJobEntry ? after > askedBefore_ : after < askedBefore_;
    if (tookEffect) return;
    const SjisString text = failureText(kind) + "\n" + asked->title;
    owner_.warn(recorderIndex, text);
}

void RecorderRunner::readEnded() {
    listReadRunning_ = false;
    if (pending_) startPending();
}

void RecorderRunner::jobFailed() {
    readOk = false;
    countdown = kRetryTicks;
    listState = kListDue;
    const std::uint8_t kind = jobKind;
    jobKind = kJobIdle;
    detailIndex_ = -1;
    target_.reset();
    SjisString text = failureText(kind);
    if (asked_) text += "\n" + asked_->title;
    asked_.reset();
    // Last: the box is modal, and nothing of this runner is touched after it.
    if (!text.empty()) owner_.warn(recorderIndex, text);
}

void RecorderRunner::showMessage(const SjisString& text) {
    ++shownMessages_;
    if (IProgressView* view = owner_.progressView()) view->showFor(recorderIndex, text);
}

void RecorderRunner::endMessage() {
    // A failed list read ends a message it never showed; that must not take away
    // another job's message or close the window under it.
    if (shownMessages_ == 0) return;
    --shownMessages_;
    if (IProgressView* view = owner_.progressView()) view->hideFor(recorderIndex);
}

void RecorderRunner::hideMessages() {
    while (shownMessages_ > 0) endMessage();
}

void RecorderRunner::log(const SjisString& stepName, const SjisString& text, bool received) {
    if (!owner_.config().debugRecorderPages || stepName.empty()) return;
    try {
        writeDebugLog(debugLogFolder(owner_.folder(), recorder_->name), stepName, text, received);
    } catch (const std::exception&) {
        // Diagnostics only: a log that cannot be written must not break the job.
    }
}

// --- RecorderRunners --------------------------------------------------------------

RecorderRunners::RecorderRunners(const Configuration& config, const Platform& platform)
    : config_(config),
      messages_(platform.messages),
      dispatcher_(platform.dispatcher),
      folder_(platform.folder),
      timer_(platform.timers.createTimer()) {
    timer_->setEnabled(false);
    timer_->setInterval(kTimerIntervalMs);
    timer_->onTimer = [this] { onTimer(); };
}

RecorderRunners::~RecorderRunners() {
    timer_->setEnabled(false);
    connectGuide(nullptr);
    // The progress window may be gone already at shut-down: no hideFor here.
    items_.clear();
}

bool RecorderRunners::rebuild() {
    timerWanted_ = false;
    timer_->setEnabled(false);
    clear();
    const Recorders& recorders = config_.recorders;
    const RecorderModels& models = config_.models();
    int encoderBase = 0;
    for (int i = 0; i < recorders.count(); ++i) {
        const Recorder& recorder = recorders.item(i);
        RecorderModel model;
        if (recorder.modelIndex >= 0 && recorder.modelIndex < models.count())
            model.assign(models.item(recorder.modelIndex));
        auto entry = std::make_unique<RecorderRunner>(*this, recorder, model, i, encoderBase);
        encoderBase += model.encoderMax;
        entry->onListChanged = [this](RecorderRunner& sender) {
            if (onListChanged) onListChanged(*this, sender.recorderIndex);
        };
        entry->onDetailChanged = [this](RecorderRunner& sender, int index) {
            if (onDetailChanged) onDetailChanged(*this, sender.recorderIndex, index);
        };
        items_.push_back(std::move(entry));
        if (onChanged) onChanged(*this);
    }
    // The marks of recorders that are gone go with them.
    markReservedProgrammes();
    return true;
}

void RecorderRunners::refreshAll() {
    for (auto& entry : items_) entry->reset();
    timerWanted_ = true;
    timer_->setEnabled(true);
}

void RecorderRunners::stopAll() {
    for (auto& entry : items_) entry->stop();
    timerWanted_ = false;
    timer_->setEnabled(false);
}

bool RecorderRunners::readDetail(int recorderIndex, int itemIndex) {
    if (recorderIndex < 0 || recorderIndex >= count()) return false;
    // A refused request must not relabel the detail read that is running.
    const RecorderRunner& runner = items(recorderIndex);
    if (runner.jobKind != kJobIdle || itemIndex < 0 || itemIndex >= runner.items.count())
        return false;
    detailRecorderIndex = recorderIndex;
    detailItemIndex = itemIndex;
    return items(recorderIndex).startReadDetail(itemIndex);
}

void RecorderRunners::clear() {
    for (auto& entry : items_) entry->stop();
    items_.clear();
}

void RecorderRunners::connectGuide(ProgrammeList* cache) {
    if (guide_) connectReservedMarks(*guide_, config_.channels, nullptr);
    guide_ = cache;
    if (!guide_) return;
    connectReservedMarks(*guide_, config_.channels, [this] { return reservationLists(); });
    markReservedProgrammes();
}

void RecorderRunners::markReservedProgrammes() {
    if (guide_) ::markReservedProgrammes(*guide_, reservationLists(), config_.channels);
}

ReservationLists RecorderRunners::reservationLists() const {
    ReservationLists lists;
    lists.reserve(items_.size());
    for (const auto& entry : items_)
        lists.push_back({entry->recorderIndex, &entry->recorder(), &entry->items});
    return lists;
}

void RecorderRunners::warn(int recorderIndex, const SjisString& text) {
    // The views first: the box is modal, and they keep the text in view after it.
    if (onWarning) onWarning(*this, recorderIndex, text);
    messages_.show(MsgKind::Warning, text, "Tavimora");
}

void RecorderRunners::onTimer() {
    timer_->setEnabled(false);
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->tick();
    if (timerWanted_) timer_->setEnabled(true);
}
