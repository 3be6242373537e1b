#include "base/broadcast.h"

#include <algorithm>

TMultiEventSend::~TMultiEventSend() {
    for (TMultiEventReceive* r : receivers_) {
        std::erase(r->lists_, this);
        if (r->sender_ == this) r->sender_ = nullptr;
    }
}

bool TMultiEventSend::Has(const TMultiEventReceive& receiver) const {
    return std::find(receivers_.begin(), receivers_.end(), &receiver) != receivers_.end();
}

void TMultiEventSend::AddReceiver(TMultiEventReceive& receiver) {
    if (Has(receiver)) return;
    receivers_.push_back(&receiver);
    receiver.lists_.push_back(this);
}

void TMultiEventSend::RemoveReceiver(TMultiEventReceive& receiver) {
    if (!Has(receiver)) return;
    std::erase(receivers_, &receiver);
    std::erase(receiver.lists_, this);
    // A receiver out of the list would not hear of this sender's end.
    if (receiver.sender_ == this) receiver.sender_ = nullptr;
}

void TMultiEventSend::Broadcast(TDataTvItem* item) {
    // A handler may add, remove or destroy receivers: call only those still listed.
    std::vector<TMultiEventReceive*> snapshot = receivers_;
    for (TMultiEventReceive* r : snapshot) {
        if (std::find(receivers_.begin(), receivers_.end(), r) == receivers_.end()) continue;
        if (r->OnReceive) r->OnReceive(*r, item);
    }
}

TMultiEventReceive::~TMultiEventReceive() {
    // Copy: RemoveReceiver edits lists_.
    std::vector<TMultiEventSend*> senders = lists_;
    for (TMultiEventSend* s : senders) s->RemoveReceiver(*this);
}

void TMultiEventReceive::SetSender(TMultiEventSend* sender) {
    if (sender_) sender_->RemoveReceiver(*this);
    sender_ = nullptr;
    if (sender) {
        sender->AddReceiver(*this);
        sender_ = sender;
    }
}
