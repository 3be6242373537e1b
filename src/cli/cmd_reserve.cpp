// tavimora-cli reserve: reserves a programme of the guide cache on a configured recorder
// the way the windows do (linked preset, the recorder's channel), with the overlap test,
// through the recorder's job runner, and confirms it from the list read back.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "base/files.h"
#include "base/keyed_record.h"
#include "cli/cli.h"
#include "cli/cli_platform.h"
#include "guide/guide_cache.h"
#include "recorder/runners.h"
#include "records/channel_table.h"
#include "records/configuration.h"
#include "records/programme.h"
#include "records/recorder_models.h"
#include "records/recorders.h"
#include "records/reservation.h"
#include "runtime/headless_loop.h"
#include "runtime/reservation_planning.h"
#include "runtime/shared_objects.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "reserve --channel NAME --start \"YYYY/MM/DD HH:MM\" [--recorder N] [--dry-run] "
    "[--data-dir D]: reserve the channel's programme starting at that minute (from the guide "
    "cache) on recorder N (0 the first of config.ini), with its linked preset";

// A list read and an entry each retry three times with 5 s limits; this bounds the rest.
constexpr auto kStepLimit = std::chrono::minutes(5);

std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Start and stop as hours and minutes, for example a 9:05 start and 10:00 stop give "09:05-10:00".
std::string timesText(const Reservation& r) {
    return twoDigits(r.dateTimeStart.hour) + ":" + twoDigits(r.dateTimeStart.minute) + "-" +
           twoDigits(r.dateTimeStop.hour) + ":" + twoDigits(r.dateTimeStop.minute);
}

std::string encoderText(const Reservation& r, const RecorderModel& model) {
    // Models with script pages print the encoder number as it is, with 3 shown as TS; other models
    // count from zero and print it plus one. Encoder 0 is "R0" on the first kind and "R1" on the
    // second.
    if (model.usesScriptPages()) return r.encoder == 3 ? "TS" : "R" + std::to_string(r.encoder);
    return "R" + std::to_string(static_cast<long long>(r.encoder) + 1);
}

// One line of a reservation the recorder holds: date or repeat, times, encoder, title.
std::string listed(const Reservation& r, const RecorderModel& model) {
    std::string when = sjisToUtf8(r.dateTimeStart.displayText("yyyy/mm/dd"));
    // Leading spaces are removed; an all-space text is cleared entirely, since erasing from 0 to
    // npos takes everything.
    when.erase(0, when.find_first_not_of(' '));
    return when + " " + timesText(r) + " " + encoderText(r, model) + " " + sjisToUtf8(r.title);
}

// What the form will post, in readable words.
void printReservation(const Reservation& r, const RecorderModel& model, const std::string& preset) {
    // Names come from rateName, audioName and mediumNames for the stored codes. An empty preset
    // name prints as the first preset's options.
    std::cout << "title:    " << sjisToUtf8(r.title) << "\n"
              << "channel:  " << r.channelValue << "\n"
              << "date:     " << sjisToUtf8(r.formDateText()) << "\n"
              << "time:     " << timesText(r) << "\n"
              << "encoder:  " << encoderText(r, model) << "\n"
              << "rate:     " << sjisToUtf8(rateName(r.rate)) << "\n"
              << "audio:    " << sjisToUtf8(audioName(r.audio)) << "\n"
              << "medium:   " << sjisToUtf8(mediumNames().at(r.medium)) << "\n"
              << "preset:   " << (preset.empty() ? "(first preset's options)" : preset) << "\n";
}

bool sameStart(const ProgrammeTime& t, const FieldDateTime& start) {
    // Compares to the minute; the guide entry must start exactly at the requested minute.
    return t.year == start.year && t.month == start.month && t.day == start.day &&
           t.hour == start.hour && t.minute == start.minute;
}

// The reservation the recorder now holds for what was asked.
bool held(const ReservationList& list, const Reservation& asked) {
    for (int i = 0; i < list.count(); ++i) {
        const Reservation& r = list.items(i);
        // A reservation counts as held when title, date mode, form date text and the start and
        // stop minutes of the day all agree; channel and encoder are not compared.
        if (r.title == asked.title && r.dateTimeStart.mode == asked.dateTimeStart.mode &&
            r.formDateText() == asked.formDateText() &&
            r.dateTimeStart.minuteOfDay() == asked.dateTimeStart.minuteOfDay() &&
            r.dateTimeStop.minuteOfDay() == asked.dateTimeStop.minuteOfDay())
            return true;
    }
    return false;
}

FieldDateTime parseStart(const std::string& text) {
    FieldDateTime t;
    // Exactly 16 characters with slashes at 4 and 7, a space at 10 and a colon at 13; month, day
    // (bounded by daysInMonth), hour and minute are range-checked, the year is not.
    const bool ok = text.size() == 16 && text[4] == '/' && text[7] == '/' && text[10] == ' ' &&
                    text[13] == ':' && parseInt(text.substr(0, 4), t.year) &&
                    parseInt(text.substr(5, 2), t.month) && parseInt(text.substr(8, 2), t.day) &&
                    parseInt(text.substr(11, 2), t.hour) &&
                    parseInt(text.substr(14, 2), t.minute) && t.month >= 1 && t.month <= 12 &&
                    t.day >= 1 && t.day <= daysInMonth(t.year, t.month) && t.hour >= 0 &&
                    t.hour <= 23 && t.minute >= 0 && t.minute <= 59;
    if (!ok) throw CliError{"--start needs \"YYYY/MM/DD HH:MM\", not '" + text + "'"};
    return t;
}

int failWith(const std::string& message) {
    std::cerr << "tavimora-cli reserve: " << message << "\n";
    return 1;
}

// Finds the programme in the guide cache, plans a reservation for the chosen recorder, then either
// prints it (dry run) or reads the recorder's list, plans again with it, enters the reservation
// and confirms it from the list read back.
int runReserve(const CliArgs& args) {
    const std::vector<std::string> valued{"--channel", "--start", "--recorder", "--data-dir"};
    // Every word must be a valued option, whose following word is skipped as its value, or
    // --dry-run; anything else, including a bare word, is refused.
    for (size_t i = 0; i < args.size(); ++i) {
        bool takesValue = false;
        for (const auto& v : valued) takesValue |= args[i] == v;
        if (takesValue)
            ++i;
        else if (args[i] != "--dry-run")
            throw CliError{"unknown argument '" + args[i] + "'"};
    }
    const std::string channelName = optionValue(args, "--channel");
    if (channelName.empty()) throw CliError{"--channel NAME is required"};
    const std::string startText = optionValue(args, "--start");
    if (startText.empty()) throw CliError{"--start \"YYYY/MM/DD HH:MM\" is required"};
    const FieldDateTime start = parseStart(startText);
    int recorderIndex = 0;
    const std::string recorderText = optionValue(args, "--recorder", "0");
    if (!parseInt(recorderText, recorderIndex) || recorderIndex < 0)
        throw CliError{"--recorder needs a recorder number from 0, not '" + recorderText + "'"};
    const bool dryRun = hasFlag(args, "--dry-run");
    const fs::path folder = optionValue(args, "--data-dir", executableFolder().string());
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw CliError{"--data-dir " + folder.string() + " is not a folder"};
    // A missing or empty configuration is a normal failure with exit status 1, not a usage error.
    if (!configurationSaved(folder))
        return failWith("no configuration in " + folder.string() +
                        " (config.ini is missing or holds no settings; no recorders configured)");
    SjisString wantedChannel;
    try {
        // The name is converted so it can be compared byte for byte with the channel names of
        // config.ini.
        wantedChannel = utf8ToSjisStrict(channelName);
    } catch (const ConvertError&) {
        throw CliError{"--channel has characters that Shift-JIS cannot hold"};
    }

    HeadlessPlatform headless;
    // Shared objects are built for the data folder and live for this scope; shared() gives access
    // to them.
    SharedObjectsScope scope(headless.make(folder), executableFolder());
    SharedObjects& s = shared();
    const Configuration& config = *s.config;
    GuideCache& cache = *s.guide;
    // The guide cache is loaded to its end step by step, without the event loop, before it is
    // searched.
    if (cache.load() == kLoadDone)
        while (cache.loading() && !cache.loadStep()) {
        }

    int channel = -1;
    // The first channel with exactly this name is used.
    for (int i = 0; i < config.channels.count() && channel < 0; ++i)
        if (config.channels.item(i).name == wantedChannel) channel = i;
    if (channel < 0) return failWith("no channel named '" + channelName + "' in config.ini");
    const Programme* programme = nullptr;
    // The first cached programme on that channel starting at that minute is used; a pointer into
    // the cache is kept, so the cache must not change afterwards.
    for (int i = 0; i < cache.count() && !programme; ++i)
        if (cache.item(i).channel == channel && sameStart(cache.item(i).dateTimeStart, start))
            programme = &cache.item(i);
    if (!programme)
        return failWith("no programme of " + channelName + " starts at " + startText +
                        " in the guide cache (tvguide.txt)");
    if (recorderIndex >= config.recorders.count())
        return failWith("no recorder " + std::to_string(recorderIndex) + " (config.ini has " +
                        std::to_string(config.recorders.count()) + ")");
    const Recorder& recorder = config.recorders.item(recorderIndex);
    // The recorder's model index must lie among the models define.ini defines before it is used.
    if (recorder.modelIndex < 0 || recorder.modelIndex >= config.models().count())
        return failWith("recorder " + std::to_string(recorderIndex) + " (" +
                        sjisToUtf8(recorder.name) + ") has a model define.ini does not define");
    const RecorderModel& model = config.models().item(recorder.modelIndex);
    const std::string recorderName = "recorder " + std::to_string(recorderIndex) + " (" +
                                     sjisToUtf8(recorder.name) + ", " + sjisToUtf8(model.name) +
                                     ")";
    // These models take channel values from options read off the recorder; a dry run reads
    // nothing, so it is refused when the recorder lists this channel.
    const bool needsOptions = model.usesScriptPages();
    if (dryRun && needsOptions && recorder.channelListIndex(config.channels.item(channel)) >= 0)
        return failWith(recorderName +
                        " takes its channel from the options it serves; a dry run reads none");

    RecorderRunners& runners = *s.recorderRunners;
    runners.rebuild();
    RecorderRunner& runner = runners.items(recorderIndex);
    // Planning runs twice: first without a list for a dry run, then again once the runner has read
    // the recorder's current list.
    auto plan = [&] {
        return planReservation(*programme, config, recorderIndex,
                               dryRun ? nullptr : &runner.list());
    };
    ReservationPlan planned = plan();
    // An unknown channel is tolerated only for a real run on a script-page model, because the
    // second plan after the list read can still find it.
    if (planned.channelUnknown && !(needsOptions && !dryRun))
        return failWith(recorderName + " has no channel for " + channelName +
                        " (assign it in the recorder's channel settings)");
    // A negative preset index means no linked preset and gives an empty name.
    auto presetName = [&](int index) {
        return index >= 0 ? sjisToUtf8(config.presets->items(index).name) : std::string();
    };
    if (dryRun) {
        std::cout << "would reserve on " << recorderName << ":\n";
        printReservation(*planned.reservation, model, presetName(planned.presetIndex));
        std::cout.flush();
        return std::cout ? 0 : 1;
    }

    // The recorder's current list (and its channel options).
    runners.refreshAll();
    // Waits until the list is read or the runner's countdown turns positive; anything but a read
    // list within kStepLimit counts as failure.
    const bool read = headless.loop.runUntil(
        [&] { return runner.listState == kListRead || runner.countdown > 0; }, kStepLimit);
    if (!read || runner.listState != kListRead)
        return failWith("cannot read the reservations of " + recorderName + " at " +
                        sjisToUtf8(recorder.host) + ":" + std::to_string(recorder.port));
    // Planned again, now with the current list and its channel options; an unknown channel is
    // final here.
    planned = plan();
    if (planned.channelUnknown)
        return failWith(recorderName + " has no channel for " + channelName +
                        " (assign it in the recorder's channel settings)");
    Reservation& reservation = *planned.reservation;
    // Overlaps only warn on standard error; the reservation is still entered.
    for (int i = 0; i < runner.list().count(); ++i)
        if (reservationsConflict(reservation, runner.list().items(i)))
            std::cerr << "warning: overlaps " << listed(runner.list().items(i), model) << "\n";

    // startEntry refuses when the runner already has a job, and nothing is sent.
    if (!runner.startEntry(reservation))
        return failWith(recorderName + " is busy with another job");
    if (!headless.loop.runUntil([&] { return runner.jobKind == kJobIdle; }, kStepLimit))
        return failWith("no answer from " + recorderName + " in time");
    // All runners are stopped before the result is checked, so no further job changes
    // runner.items.
    runners.stopAll();
    // runner.items is the list read back after the entry; the reservation must appear in it to
    // count as taken.
    if (!held(runner.items, reservation))
        return failWith(recorderName +
                        " did not take the reservation: " + listed(reservation, model));
    std::cout << "reserved on " << recorderName << ": " << listed(reservation, model) << " ("
              << reservation.channelValue << ")\n";
    std::cout.flush();
    return std::cout ? 0 : 1;
}

// Built during static initialization, so the "reserve" command is registered with its usage text
// before main runs.
CliRegistrar reg{{"reserve", kUsage, &runReserve}};

}  // namespace
