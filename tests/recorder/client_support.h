/*
 * These helpers run the recorder client against an emulated recorder in-process and record what it
 * reports. Harness starts a RecorderSim for a variant's family, model and credentials, points a
 * Recorder at the emulator's host and port, and hands it to the client. wire() turns each client
 * callback into a string in events, or into a step name in requestSteps or receivedSteps. runJob
 * clears events, starts the job and pumps the headless loop until the client stops running.
 * Variants come from the models in define.ini, plus one first-generation frame variant built from
 * one of them.
 */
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
#include "records/definitions_file.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "records/settings_file.h"
#include "sim/recorder_sim.h"
#include "text_support.h"

namespace rdtest {

// The models shipped in define.ini, by name.
inline const RecorderModel& shippedModel(const char* name) {
    // Loaded once, on the first call, and kept for the whole process, so the returned references
    // stay valid.
    static const std::unique_ptr<RecorderModels> models = [] {
        DefinitionsFile definitions(shippedDataDir());
        auto m = std::make_unique<RecorderModels>();
        m->load(definitions);
        return m;
    }();
    const int index = models->indexOfName(name);
    if (index < 0) throw std::runtime_error(std::string("define.ini has no model ") + name);
    return models->item(index);
}

struct Variant {
    const char* name;  // for test traces
    RecorderFamily family;
    RecorderModel model;
};

// gtest prints a parameter with this in test names and failure messages.
inline void printTo(const Variant& v, std::ostream* os) { *os << v.name; }

// A test name from the variant's name.
inline std::string variantName(const ::testing::TestParamInfo<Variant>& info) {
    // Only letters and digits are kept, since gtest parameter names allow no spaces or dashes.
    // "RD-XS40" becomes "RDXS40", and "NetNaviVer 0" becomes "NetNaviVer0".
    std::string name;
    for (char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

inline Variant shippedVariant(const char* name) {
    const RecorderModel& model = shippedModel(name);
    // A netNaviVersion of 3 selects the script pages; every other version uses the frame pages.
    return {name, model.netNaviVersion == 3 ? RecorderFamily::Script : RecorderFamily::Frame,
            model};
}

// The first generation of the frame pages: quoted markers and the plain description box.
inline Variant firstGenerationVariant() {
    // A copy of the RD-XS40 model with its version forced to 0 and its own name, so the two
    // variants get distinct test names.
    Variant v = shippedVariant("RD-XS40");
    v.name = "NetNaviVer 0";
    v.model.netNaviVersion = 0;
    return v;
}

// Every page variant: the script family, the first frame generations, upper-case list
// tags (Ex5), two encoders with unquoted markers (netNaviVersion 2), the second selection style.
inline std::vector<Variant> allVariants() {
    return {shippedVariant("RD-XD91"), shippedVariant("RD-XS40"), firstGenerationVariant(),
            shippedVariant("RD-XS31"), shippedVariant("RD-XS57"), shippedVariant("RD-X5")};
}

// Three reservations: daily, one-time with a broken title, weekly past midnight.
inline std::vector<RecorderSeed> threeSeeds(bool twoEncoders) {
    // The second seed's title holds "<BR>", which the list read is expected to drop. Only the
    // second seed asks for encoder 1, and only when twoEncoders is true.
    return {
        {.title = J("ニュース"),
         .channel = "1",
         .medium = 0,
         .listPosition = 0,
         .date = "11",
         .startHour = 19,
         .startMinute = 0,
         .endHour = 19,
         .endMinute = 30,
         .exec = true,
         .encoder = 0,
         .genre = "9",
         .detail = J("毎日のニュース")},
        {.title = J("ドラマ<BR>前編"),
         .channel = "4",
         .medium = 2,
         .listPosition = 3,
         .date = J("2004/05/01(土)"),
         .startHour = 21,
         .startMinute = 0,
         .endHour = 22,
         .endMinute = 54,
         .exec = true,
         .encoder = twoEncoders ? 1 : 0,
         .genre = "2",
         .detail = J("前編です")},
        {.title = J("深夜映画"),
         .channel = "101",
         .medium = 1,
         .listPosition = 1,
         .date = "2",
         .startHour = 23,
         .startMinute = 30,
         .endHour = 0,
         .endMinute = 30,
         .exec = false,
         .encoder = 0,
         .genre = "0",
         .detail = J("字幕")},
    };
}

class Harness {
public:
    // The constructor order matters. recorder and client are built in the initializer list, from
    // models_, loop and messages, which are declared before them. The emulator is built in the
    // body, and its host and port are then copied into recorder.
    explicit Harness(const Variant& variant, std::string user = "", std::string password = "")
        : models_(), recorder(models_), client(loop, messages) {
        RecorderSimConfig config;
        config.family = variant.family;
        config.model = variant.model;
        config.user = user;
        config.password = password;
        sim = std::make_unique<RecorderSim>(std::move(config));
        recorder.host = sim->host();
        recorder.port = sim->port();
        recorder.user = user;
        recorder.password = password;
        // The client keeps a pointer to this harness's recorder, so the harness must stay where it
        // was built while the client is used.
        client.recorder = &recorder;
        client.model = variant.model;
        // The callbacks capture this, so they are installed once the client is fully configured.
        wire();
    }

    // Seeds are appended to the emulator's current state, not to an empty one. Beyond three they
    // cycle: count 4 adds the daily seed a second time.
    void seed(int count = 3) {
        RecorderState state = sim->state();
        const auto seeds = threeSeeds(client.model.encoderMax >= 2);
        for (int i = 0; i < count; ++i)
            addSeededReservation(sim->family(), state, seeds[static_cast<size_t>(i % 3)]);
        sim->setState(std::move(state));
    }

    // Pumps the UI loop until the job has ended; false on a time-out.
    bool run(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        return loop.runUntil([this] { return !client.running(); }, timeout);
    }
    template <class Job>
    bool runJob(Job job) {
        // Only events is cleared per job; tests that compare request or received steps clear those
        // vectors themselves.
        events.clear();
        job(client);
        return run();
    }

    bool raised(const std::string& event) const {
        for (const std::string& e : events)
            if (e == event) return true;
        return false;
    }
    // Matches by prefix: "Deleted" matches "Deleted:0" and "Deleted:1".
    std::vector<std::string> eventsLike(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

    HeadlessLoop loop;
    RecordingMessageBox messages;

private:
    // Declared before recorder so it is already built when recorder is initialized from it.
    RecorderModels models_;

public:
    Recorder recorder;
    RecorderClient client;
    std::unique_ptr<RecorderSim> sim;
    std::vector<std::string> events;
    std::vector<std::string> requestSteps;  // step names of the requests, UTF-8
    std::vector<std::string> receivedSteps;

private:
    void wire() {
        client.onError = [this](RecorderClient&) { events.push_back("Error"); };
        client.onEntryPosted = [this](RecorderClient&) { events.push_back("EntryPosted"); };
        client.onListRead = [this](RecorderClient&) { events.push_back("ListRead"); };
        client.onDetailRead = [this](RecorderClient&) { events.push_back("DetailRead"); };
        client.onMessage = [this](RecorderClient&, const SjisString& text) {
            events.push_back("Message:" + u(text));
        };
        client.onEndMessage = [this](RecorderClient&) { events.push_back("EndMessage"); };
        client.onFinished = [this](RecorderClient&) { events.push_back("Finished"); };
        client.onItemDone = [this](RecorderClient&, int index) {
            events.push_back("ItemDone:" + std::to_string(index));
        };
        client.onLoopDone = [this](RecorderClient&) { events.push_back("LoopDone"); };
        client.onDeleted = [this](RecorderClient&, int count) {
            events.push_back("Deleted:" + std::to_string(count));
        };
        client.onAllDeleted = [this](RecorderClient&) { events.push_back("AllDeleted"); };
        client.onPlaced = [this](RecorderClient& c) {
            // The client's index at the moment it reports the reservation's place.
            events.push_back("Placed:" + std::to_string(c.index));
        };
        client.onTargetMissing = [this](RecorderClient&, bool several) {
            events.push_back(several ? "TargetMissing:several" : "TargetMissing");
        };
        // Step names are stored in UTF-8; the second text argument is not kept.
        client.onRequestLog = [this](RecorderClient&, const SjisString& step, const SjisString&) {
            requestSteps.push_back(u(step));
        };
        client.onReceiveLog = [this](RecorderClient&, const SjisString& step, const SjisString&) {
            receivedSteps.push_back(u(step));
        };
    }
};

}  // namespace rdtest
