#pragma once
// The one-to-many programme broadcast: the guide cache announces each programme it
// adds, and every view that listens picks it up.

#include <functional>
#include <vector>

class TDataTvItem;

class TMultiEventReceive;

// Calls every registered receiver with a programme. It does not own the receivers;
// a receiver that is destroyed leaves the list by itself, and a sender that is
// destroyed detaches its receivers.
class TMultiEventSend final {
public:
    TMultiEventSend() = default;
    ~TMultiEventSend();
    TMultiEventSend(const TMultiEventSend&) = delete;
    TMultiEventSend& operator=(const TMultiEventSend&) = delete;

    void addReceiver(TMultiEventReceive& receiver);
    void removeReceiver(TMultiEventReceive& receiver);
    void broadcast(TDataTvItem* item);
    int receiverCount() const { return static_cast<int>(receivers_.size()); }
    bool has(const TMultiEventReceive& receiver) const;

private:
    std::vector<TMultiEventReceive*> receivers_;
};

class TMultiEventReceive final {
public:
    using Handler = std::function<void(TMultiEventReceive& receiver, TDataTvItem* item)>;

    TMultiEventReceive() = default;
    explicit TMultiEventReceive(Handler handler) : onReceive(std::move(handler)) {}
    ~TMultiEventReceive();
    TMultiEventReceive(const TMultiEventReceive&) = delete;
    TMultiEventReceive& operator=(const TMultiEventReceive&) = delete;

    Handler onReceive;

    // Detaches from the current sender, then registers with the new one (or none).
    void setSender(TMultiEventSend* sender);
    TMultiEventSend* sender() const { return sender_; }

private:
    friend class TMultiEventSend;
    TMultiEventSend* sender_ = nullptr;
    // Every sender whose list holds this receiver, so destruction can leave them all.
    std::vector<TMultiEventSend*> lists_;
};
