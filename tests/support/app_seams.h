#pragma once
// The windows on real Qt timers and dispatch, with message boxes the test reads (they are
// answered by the offscreen seam, confirmations by the test), beside an emulated recorder
// in this process.

#include <QtTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "records/definitions_file.h"
#include "records/recorder_models.h"
#include "records/settings_file.h"
#include "sim/recorder_sim.h"
#include "ui/qt_platform.h"

// Records every box, then lets the offscreen seam answer it; a confirmation gets
// `confirm`.
class TestMessageBox final : public IMessageBox {
public:
    MsgResult show(MsgKind kind, const SjisString& text, const SjisString& caption) override {
        shown.push_back({kind, text, caption});
        if (kind == MsgKind::Confirmation) return confirm;
        return offscreen_.show(kind, text, caption);
    }
    bool has(MsgKind kind, const SjisString& text) const {
        for (const Shown& s : shown)
            if (s.kind == kind && s.text == text) return true;
        return false;
    }
    struct Shown {
        MsgKind kind;
        SjisString text, caption;
    };
    std::vector<Shown> shown;
    MsgResult confirm = MsgResult::No;

private:
    QtMessageBox offscreen_{true};
};

struct QtSeams {
    SystemClock clock;
    QtTimerFactory timers;
    QtDispatcher dispatcher;
    TestMessageBox messages;
    Platform make(const std::filesystem::path& folder) {
        return Platform{clock, timers, messages, dispatcher, folder};
    }
};

// A reservation on 2026/12/12 from `hour`:15 to the next hour.
inline RecorderSeed seed(const char* title, int hour, const char* channel) {
    return RecorderSeed{.title = J(title),
                        .channel = channel,
                        .date = J("2026/12/12(土)"),
                        .startHour = hour,
                        .startMinute = 15,
                        .endHour = hour + 1,
                        .endMinute = 0};
}

// A frame-page recorder "RD-XS40" of the shipped models, holding `seeds`.
inline std::unique_ptr<RecorderSim> startRecorder(const std::vector<RecorderSeed>& seeds,
                                                  size_t capacity = 0) {
    RecorderModels models;
    models.load(DefinitionsFile(TAVIMORA_SHIPPED_DATA));
    RecorderSimConfig config;
    config.model = models.item(models.indexOfName("RD-XS40"));
    config.family = RecorderFamily::Frame;
    RecorderState state = defaultRecorderState();
    for (const RecorderSeed& seed : seeds) addSeededReservation(config.family, state, seed);
    config.initial = std::make_unique<RecorderState>(std::move(state));
    config.capacity = capacity;
    return std::make_unique<RecorderSim>(std::move(config));
}

// The recorder entry of an "RD-XS40" at 127.0.0.1:`port`.
inline std::string recorderEntry(const char* name, int port) {
    return std::string("Name=") + name +
           ",Host=http://127.0.0.1,MatineCode=RD-XS40,Port=" + std::to_string(port) +
           ",EnablePassword=0,User=TOSHIBA";
}

// "config.ini" with these recorders and channels (Tokyo's guide area), and `extra`
// lines after the sections.
inline void writeConfig(const AppFixture& data, const std::vector<std::string>& recorders,
                        const std::vector<std::string>& channels = {},
                        const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines{"[Root]",           "VisibleCM=1",   "TvReadDay=1",
                                   "AddressCode=0013", "UseTvAnalog=1", "[RDRate]",
                                   "Version=1",        "[Channel]",     "Version=3"};
    lines.insert(lines.end(), channels.begin(), channels.end());
    lines.insert(lines.end(), {"[RDConfig]", "Version=1"});
    lines.insert(lines.end(), recorders.begin(), recorders.end());
    lines.insert(lines.end(), {"[Genru]", "Version=0", "GenruTvStr=映画,GenruRdNo=0"});
    lines.insert(lines.end(), extra.begin(), extra.end());
    data.writeSjis("config.ini", lines);
}

// Whether a request for `page` reached the recorder.
inline bool requested(const RecorderSim& sim, const std::string& page) {
    for (const std::string& line : sim.requestLog())
        if (line.find(page) != std::string::npos) return true;
    return false;
}
