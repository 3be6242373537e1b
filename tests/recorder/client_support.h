#pragma once
// A recorder client wired to an emulated recorder over 127.0.0.1, driven the way the job
// runner drives it: start a job, pump the UI loop until the job has ended, look at the
// events it raised.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fakes.h"
#include "recorder/recorder_client.h"
#include "sim/recorder_sim.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "text_support.h"

namespace rdtest {

// The models shipped in define.ini, by name.
inline const TRdDefineItem& ShippedModel(const char* name) {
    static const std::unique_ptr<TRdDefineItems> models = [] {
        TDataDef definitions(ShippedDataDir());
        auto m = std::make_unique<TRdDefineItems>();
        m->Load(definitions);
        return m;
    }();
    const int index = models->IndexOfName(name);
    if (index < 0) throw std::runtime_error(std::string("define.ini has no model ") + name);
    return models->Item(index);
}

struct Variant {
    const char* Name;  // for test traces
    RecorderFamily Family;
    TRdDefineItem Model;
};

inline void PrintTo(const Variant& v, std::ostream* os) { *os << v.Name; }

// A test name from the variant's name.
inline std::string VariantName(const ::testing::TestParamInfo<Variant>& info) {
    std::string name;
    for (char c : std::string(info.param.Name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

inline Variant ShippedVariant(const char* name) {
    const TRdDefineItem& model = ShippedModel(name);
    return {name, model.NetNaviVer == 3 ? RecorderFamily::Script : RecorderFamily::Frame, model};
}

// The first generation of the frame pages: quoted markers and the plain description box.
inline Variant FirstGenerationVariant() {
    Variant v = ShippedVariant("RD-XS40");
    v.Name = "NetNaviVer 0";
    v.Model.NetNaviVer = 0;
    return v;
}

// Every page variant: the script family, the first frame generations, upper-case list
// tags (Ex5), two encoders with unquoted markers (NetNaviVer 2), the second selection style.
inline std::vector<Variant> AllVariants() {
    return {ShippedVariant("RD-XD91"), ShippedVariant("RD-XS40"), FirstGenerationVariant(),
            ShippedVariant("RD-XS31"), ShippedVariant("RD-XS57"), ShippedVariant("RD-X5")};
}

// Three reservations: daily, one-time with a broken title, weekly past midnight.
inline std::vector<RecorderSeed> ThreeSeeds(bool twoEncoders) {
    return {
        {.Title = J("ニュース"),
         .Channel = "1",
         .Medium = 0,
         .ListPosition = 0,
         .Date = "11",
         .StartHour = 19,
         .StartMinute = 0,
         .EndHour = 19,
         .EndMinute = 30,
         .Exec = true,
         .Encoder = 0,
         .Genre = "9",
         .Detail = J("毎日のニュース")},
        {.Title = J("ドラマ<BR>前編"),
         .Channel = "4",
         .Medium = 2,
         .ListPosition = 3,
         .Date = J("2004/05/01(土)"),
         .StartHour = 21,
         .StartMinute = 0,
         .EndHour = 22,
         .EndMinute = 54,
         .Exec = true,
         .Encoder = twoEncoders ? 1 : 0,
         .Genre = "2",
         .Detail = J("前編です")},
        {.Title = J("深夜映画"),
         .Channel = "101",
         .Medium = 1,
         .ListPosition = 1,
         .Date = "2",
         .StartHour = 23,
         .StartMinute = 30,
         .EndHour = 0,
         .EndMinute = 30,
         .Exec = false,
         .Encoder = 0,
         .Genre = "0",
         .Detail = J("字幕")},
    };
}

class Harness {
public:
    explicit Harness(const Variant& variant, std::string user = "", std::string password = "")
        : models_(), recorder(models_), client(loop, messages) {
        RecorderSimConfig config;
        config.Family = variant.Family;
        config.Model = variant.Model;
        config.User = user;
        config.Password = password;
        sim = std::make_unique<RecorderSim>(std::move(config));
        recorder.Host = sim->Host();
        recorder.Port = sim->Port();
        recorder.User = user;
        recorder.Password = password;
        client.Recorder = &recorder;
        client.Model = variant.Model;
        Wire();
    }

    void Seed(int count = 3) {
        RecorderState state = sim->State();
        const auto seeds = ThreeSeeds(client.Model.EncoderMax >= 2);
        for (int i = 0; i < count; ++i)
            AddSeededReservation(sim->Family(), state, seeds[static_cast<size_t>(i % 3)]);
        sim->SetState(std::move(state));
    }

    // Pumps the UI loop until the job has ended; false on a time-out.
    bool Run(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        return loop.RunUntil([this] { return !client.Running(); }, timeout);
    }
    template <class Job>
    bool RunJob(Job job) {
        events.clear();
        job(client);
        return Run();
    }

    bool Raised(const std::string& event) const {
        for (const std::string& e : events)
            if (e == event) return true;
        return false;
    }
    std::vector<std::string> EventsLike(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

    HeadlessLoop loop;
    RecordingMessageBox messages;

private:
    TRdDefineItems models_;

public:
    TDataRdItem recorder;
    TGetRdRec client;
    std::unique_ptr<RecorderSim> sim;
    std::vector<std::string> events;
    std::vector<std::string> requestSteps;  // step names of the requests, UTF-8
    std::vector<std::string> receivedSteps;

private:
    void Wire() {
        client.OnError = [this](TGetRdRec&) { events.push_back("Error"); };
        client.OnEntryPosted = [this](TGetRdRec&) { events.push_back("EntryPosted"); };
        client.OnListRead = [this](TGetRdRec&) { events.push_back("ListRead"); };
        client.OnDetailRead = [this](TGetRdRec&) { events.push_back("DetailRead"); };
        client.OnMessage = [this](TGetRdRec&, const SjisString& text) {
            events.push_back("Message:" + U(text));
        };
        client.OnEndMessage = [this](TGetRdRec&) { events.push_back("EndMessage"); };
        client.OnFinished = [this](TGetRdRec&) { events.push_back("Finished"); };
        client.OnItemDone = [this](TGetRdRec&, int index) {
            events.push_back("ItemDone:" + std::to_string(index));
        };
        client.OnLoopDone = [this](TGetRdRec&) { events.push_back("LoopDone"); };
        client.OnDeleted = [this](TGetRdRec&, int count) {
            events.push_back("Deleted:" + std::to_string(count));
        };
        client.OnAllDeleted = [this](TGetRdRec&) { events.push_back("AllDeleted"); };
        client.OnRequestLog = [this](TGetRdRec&, const SjisString& step, const SjisString&) {
            requestSteps.push_back(U(step));
        };
        client.OnReceiveLog = [this](TGetRdRec&, const SjisString& step, const SjisString&) {
            receivedSteps.push_back(U(step));
        };
    }
};

}  // namespace rdtest
