#include "base/broadcast.h"

#include <algorithm>

TMultiEventSend::~TMultiEventSend() {
    for (TMultiEventReceive* r : receivers_) {
        std::erase(r->lists_, this);
        if (r->sender_ == this) r->sender_ = nullptr;
    }
}

bool TMultiEventSend::has(const TMultiEventReceive& receiver) const {
    return std::find(receivers_.begin(), receivers_.end(), &receiver) != receivers_.end();
}

void TMultiEventSend::addReceiver(TMultiEventReceive& receiver) {
    if (has(receiver)) return;
    receivers_.push_back(&receiver);
    receiver.lists_.push_back(this);
}

void TMultiEventSend::removeReceiver(TMultiEventReceive& receiver) {
    if (!has(receiver)) return;
    std::erase(receivers_, &receiver);
    std::erase(receiver.lists_, this);
    // A receiver out of the list would not hear of this sender's end.
    if (receiver.sender_ == this) receiver.sender_ = nullptr;
}

void TMultiEventSend::broadcast(TDataTvItem* item) {
    // A handler may add, remove or destroy receivers: call only those still listed.
    std::vector<TMultiEventReceive*> snapshot = receivers_;
    for (TMultiEventReceive* r : snapshot) {
        if (std::find(receivers_.begin(), receivers_.end(), r) == receivers_.end()) continue;
        if (r->onReceive) r->onReceive(*r, item);
    }
}

TMultiEventReceive::~TMultiEventReceive() {
    // Copy: RemoveReceiver edits lists_.
    std::vector<TMultiEventSend*> senders = lists_;
    for (TMultiEventSend* s : senders) s->removeReceiver(*this);
}

void TMultiEventReceive::setSender(TMultiEventSend* sender) {
    if (sender_) sender_->removeReceiver(*this);
    sender_ = nullptr;
    if (sender) {
        sender->addReceiver(*this);
        sender_ = sender;
    }
}
