#pragma once
// What the program takes from its surroundings: the clock, timers, message boxes,
// the hand-over of results to the UI thread and the program's folder. The Qt layer
// implements these; the command line uses HeadlessLoop; tests use fakes.

#include <filesystem>
#include <functional>
#include <memory>

#include "base/date_time.h"
#include "base/text_encoding.h"

class IClock {
public:
    virtual ~IClock() = default;
    virtual DateTime now() const = 0;  // local time
};

// A message-loop timer: onTimer runs on the UI thread every Interval ms while enabled.
class ITimer {
public:
    virtual ~ITimer() = default;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    std::function<void()> onTimer;
};

class ITimerFactory {
public:
    virtual ~ITimerFactory() = default;
    virtual std::unique_ptr<ITimer> createTimer() = 0;
};

enum class MsgKind { Information, Warning, Error, Confirmation };
enum class MsgResult { Ok, Cancel, Yes, No };

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Modal message box with CP932 text; Confirmation offers Yes / No.
    virtual MsgResult show(MsgKind kind, const SjisString& text, const SjisString& caption) = 0;
};

// Runs work on the UI thread. Post may be called from any thread.
class IDispatcher {
public:
    virtual ~IDispatcher() = default;
    virtual void post(std::function<void()> work) = 0;
};

// The seams handed to the shared objects at start-up. Non-owning.
struct Platform {
    IClock& clock;
    ITimerFactory& timers;
    IMessageBox& messages;
    IDispatcher& dispatcher;
    std::filesystem::path folder;  // the program's folder: where every data file lives
};

// The real local clock.
class SystemClock final : public IClock {
public:
    DateTime now() const override;
};
