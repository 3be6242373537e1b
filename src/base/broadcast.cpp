/*
 * Links programme senders and receivers in both directions: a sender keeps the receivers it calls,
 * and each receiver keeps every sender that lists it. Whichever side is destroyed first unlinks
 * itself from the other.
 */
#include "base/broadcast.h"

#include <algorithm>

ProgrammeBroadcast::~ProgrammeBroadcast() {
    for (ProgrammeReceiver* r : receivers_) {
        // Clears the receiver's back link and its chosen sender, so no receiver keeps a pointer to
        // this ended sender.
        std::erase(r->lists_, this);
        if (r->sender_ == this) r->sender_ = nullptr;
    }
}

bool ProgrammeBroadcast::has(const ProgrammeReceiver& receiver) const {
    return std::find(receivers_.begin(), receivers_.end(), &receiver) != receivers_.end();
}

void ProgrammeBroadcast::addReceiver(ProgrammeReceiver& receiver) {
    // A receiver is listed at most once, so a broadcast calls it once.
    if (has(receiver)) return;
    receivers_.push_back(&receiver);
    receiver.lists_.push_back(this);
}

void ProgrammeBroadcast::removeReceiver(ProgrammeReceiver& receiver) {
    if (!has(receiver)) return;
    std::erase(receivers_, &receiver);
    std::erase(receiver.lists_, this);
    // A receiver out of the list would not hear of this sender's end.
    if (receiver.sender_ == this) receiver.sender_ = nullptr;
}

void ProgrammeBroadcast::broadcast(Programme* item) {
    // A handler may add, remove or destroy receivers: call only those still listed.
    std::vector<ProgrammeReceiver*> snapshot = receivers_;
    for (ProgrammeReceiver* r : snapshot) {
        if (std::find(receivers_.begin(), receivers_.end(), r) == receivers_.end()) continue;
        if (r->onReceive) r->onReceive(*r, item);
    }
}

ProgrammeReceiver::~ProgrammeReceiver() {
    // Copy: removeReceiver edits lists_.
    std::vector<ProgrammeBroadcast*> senders = lists_;
    for (ProgrammeBroadcast* s : senders) s->removeReceiver(*this);
}

void ProgrammeReceiver::setSender(ProgrammeBroadcast* sender) {
    // Setting the same sender again removes and re-adds it, which moves it to the end of the call
    // order. A null sender only detaches.
    if (sender_) sender_->removeReceiver(*this);
    sender_ = nullptr;
    if (sender) {
        sender->addReceiver(*this);
        sender_ = sender;
    }
}
