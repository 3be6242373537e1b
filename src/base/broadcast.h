#pragma once
// The one-to-many programme broadcast: the guide cache announces each programme it
// adds, and every view that listens picks it up.

#include <functional>
#include <vector>

class Programme;

class ProgrammeReceiver;

// Calls every registered receiver with a programme. It does not own the receivers;
// a receiver that is destroyed leaves the list by itself, and a sender that is
// destroyed detaches its receivers.
class ProgrammeBroadcast final {
public:
    ProgrammeBroadcast() = default;
    ~ProgrammeBroadcast();
    ProgrammeBroadcast(const ProgrammeBroadcast&) = delete;
    ProgrammeBroadcast& operator=(const ProgrammeBroadcast&) = delete;

    void addReceiver(ProgrammeReceiver& receiver);
    void removeReceiver(ProgrammeReceiver& receiver);
    void broadcast(Programme* item);
    int receiverCount() const { return static_cast<int>(receivers_.size()); }
    bool has(const ProgrammeReceiver& receiver) const;

private:
    std::vector<ProgrammeReceiver*> receivers_;
};

class ProgrammeReceiver final {
public:
    using Handler = std::function<void(ProgrammeReceiver& receiver, Programme* item)>;

    ProgrammeReceiver() = default;
    explicit ProgrammeReceiver(Handler handler) : onReceive(std::move(handler)) {}
    ~ProgrammeReceiver();
    ProgrammeReceiver(const ProgrammeReceiver&) = delete;
    ProgrammeReceiver& operator=(const ProgrammeReceiver&) = delete;

    Handler onReceive;

    // Detaches from the current sender, then registers with the new one (or none).
    void setSender(ProgrammeBroadcast* sender);
    ProgrammeBroadcast* sender() const { return sender_; }

private:
    friend class ProgrammeBroadcast;
    ProgrammeBroadcast* sender_ = nullptr;
    // Every sender whose list holds this receiver, so destruction can leave them all.
    std::vector<ProgrammeBroadcast*> lists_;
};
