// tavimora-cli recorder: reads a recorder's reservation list, saves it into a reservation
// file, or loads a file's reservations into the recorder, with the backup tool's logic.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "backup/backup_procedure.h"
#include "base/date_time.h"
#include "base/field_date_time.h"
#include "base/files.h"
#include "base/keyed_record.h"
#include "cli/cli.h"
#include "cli/cli_platform.h"
#include "net/http_client.h"
#include "recorder/recorder_client.h"
#include "records/definitions_file.h"
#include "records/recorder_models.h"
#include "records/settings_file.h"
#include "runtime/headless_loop.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "recorder --model NAME --host URL [--port N] [--user U --password P] [--data-dir D] "
    "list | backup FILE | restore FILE --replace|--add | delete --title TEXT [--start HH:MM] "
    "[--date YYYY/MM/DD]: read a recorder's reservations, save them to a reservation file, "
    "load a file's reservations into the recorder, or delete the one reservation that "
    "matches";

// Each request gives up after 5 s without progress and a job after three failures; this
// only bounds a recorder that keeps answering slowly.
constexpr auto kRunLimit = std::chrono::minutes(60);

// Converts an option value with the strict converter and turns its ConvertError into a CliError
// that names the option given in `what`, so a character Shift-JIS cannot hold stops the command
// with a readable message.
SjisString toSjis(const std::string& utf8, const char* what) {
    try {
        return utf8ToSjisStrict(utf8);
    } catch (const ConvertError&) {
        throw CliError{std::string(what) + " has characters that Shift-JIS cannot hold"};
    }
}

// Pads with %02d to at least two digits: 7 gives "07" and 12 stays "12". The 16-byte buffer holds
// any int, so a wider value comes back whole, for example 123 gives "123".
std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Drops leading spaces only; trailing ones stay. An empty string, or one of nothing but spaces,
// gives an empty string because find_first_not_of returns npos.
std::string trimmed(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// ON/OFF, encoder, date or repeat, times, channel, title; tab-separated, UTF-8.
std::string formatReservation(const Reservation& r) {
    // Short aliases for the start and stop times; only the start carries the date or repeat text
    // printed below.
    const ReservationTime& s = r.dateTimeStart;
    const ReservationTime& e = r.dateTimeStop;
    std::string line = r.execution ? "ON" : "OFF";
    // The record counts encoders from zero, so encoder 0 prints as R1; widening to long long lets
    // the +1 happen without int overflow.
    line +=
        "\tR" + std::to_string(static_cast<long long>(r.encoder) + 1);  // a file may hold INT_MAX
    // The date column is displayText with the "yyyy/mm/dd" pattern, converted to UTF-8, with its
    // leading spaces removed so the tab-separated columns line up.
    line += "\t" + trimmed(sjisToUtf8(s.displayText("yyyy/mm/dd")));
    // Only hour and minute of start and stop are shown, for example 21:00-22:54; the stop date is
    // never printed.
    line += "\t" + twoDigits(s.hour) + ":" + twoDigits(s.minute) + "-" + twoDigits(e.hour) + ":" +
            twoDigits(e.minute);
    // Channel and title are held in Shift-JIS and converted back to UTF-8 for output; the title is
    // the last column, so a tab inside it would only lengthen that column.
    line += "\t" + sjisToUtf8(r.channelText) + "\t" + sjisToUtf8(r.title);
    return line;
}

// Everything parseOptions derives from the command line. The delete fields (title, hasStart, hour,
// minute, hasDate, date) are filled only for the delete action and read only by selected().
struct Options {
    std::string action;
    fs::path file;
    // True for --replace, false for --add; only restore reads it.
    bool replace = false;
    std::string url;    // for messages
    std::string model;  // for messages
    // Connection settings (model index, host, port, user, password) handed to BackupProcedure, and
    // copied field by field into a Recorder by attachClient.
    BackupRecorder recorder;
    // delete: what selects the reservation
    SjisString title;
    // Tell whether hour/minute and date were given; when false those fields stay at their defaults
    // and selected() skips the test.
    bool hasStart = false, hasDate = false;
    int hour = 0, minute = 0;
    FieldDateTime date;
};

// Checks the arguments in a fixed order: action and positional count, then the delete selectors,
// then --replace/--add, then model, host, port and credentials. Each problem throws CliError at
// once, so no recorder is contacted on a bad command line.
Options parseOptions(const CliArgs& args, const RecorderModels& models,
                     const std::string& modelName) {
    Options o;
    const std::vector<std::string> positionals =
        positionalArguments(args, {"--model", "--host", "--port", "--user", "--password",
                                   "--data-dir", "--title", "--start", "--date"});
    if (positionals.empty())
        throw CliError{"give an action: list, backup FILE, restore FILE or delete"};
    o.action = positionals[0];
    // list and delete take only the action word; backup and restore take the action and one FILE,
    // so wanted is 1 or 2.
    const bool noFile = o.action == "list" || o.action == "delete";
    const size_t wanted = noFile ? 1 : 2;
    // The action is checked before the count, so a mistyped action with a file is reported as
    // unknown, not as a count error.
    if (o.action != "list" && o.action != "backup" && o.action != "restore" && o.action != "delete")
        throw CliError{"unknown action '" + o.action + "' (list, backup, restore, delete)"};
    if (positionals.size() != wanted)
        throw CliError{noFile ? o.action + " takes no file" : o.action + " needs exactly one FILE"};
    // An option given with an empty value counts as not given, both here and in the delete checks
    // below.
    const bool selects = !optionValue(args, "--title").empty() ||
                         !optionValue(args, "--start").empty() ||
                         !optionValue(args, "--date").empty();
    if (o.action == "delete") {
        // The title is converted once here because selected() compares it with the recorder's
        // Shift-JIS titles.
        o.title = toSjis(optionValue(args, "--title"), "--title");
        if (o.title.empty()) throw CliError{"delete needs --title TEXT"};
        const std::string start = optionValue(args, "--start");
        // --start must be exactly five characters with a colon in the middle: "07:30" gives hour 7
        // and minute 30, while "7:30" fails on length and "24:00" on the hour range.
        if (!start.empty() &&
            !(start.size() == 5 && start[2] == ':' && parseInt(start.substr(0, 2), o.hour) &&
              parseInt(start.substr(3, 2), o.minute) && o.hour >= 0 && o.hour <= 23 &&
              o.minute >= 0 && o.minute <= 59))
            throw CliError{"--start needs HH:MM, not '" + start + "'"};
        const std::string date = optionValue(args, "--date");
        // --date must be ten characters with slashes at positions 4 and 7, a month from 1 to 12
        // and a day no greater than daysInMonth for that year and month, so day 30 of month 2 is
        // refused. The year itself is not range-checked.
        if (!date.empty() &&
            !(date.size() == 10 && date[4] == '/' && date[7] == '/' &&
              parseInt(date.substr(0, 4), o.date.year) &&
              parseInt(date.substr(5, 2), o.date.month) &&
              parseInt(date.substr(8, 2), o.date.day) && o.date.month >= 1 && o.date.month <= 12 &&
              o.date.day >= 1 && o.date.day <= daysInMonth(o.date.year, o.date.month)))
            throw CliError{"--date needs YYYY/MM/DD, not '" + date + "'"};
        // The flags are set only after both texts have passed, so hour, minute and date are used
        // only when they were validated.
        o.hasStart = !start.empty();
        o.hasDate = !date.empty();
    } else if (selects) {
        throw CliError{"--title, --start and --date belong to delete"};
    }
    if (wanted == 2) o.file = positionals[1];
    // replace == add is true both when neither flag and when both flags are given, so restore
    // needs exactly one of them.
    const bool replace = hasFlag(args, "--replace"), add = hasFlag(args, "--add");
    if (o.action == "restore" && replace == add)
        throw CliError{"restore needs either --replace or --add"};
    if (o.action != "restore" && (replace || add))
        throw CliError{"--replace and --add belong to restore"};
    o.replace = replace;

    // The name is looked up in Shift-JIS among the models loaded from define.ini; a negative index
    // means no model has that name.
    o.recorder.modelIndex = models.indexOfName(toSjis(modelName, "--model"));
    if (o.recorder.modelIndex < 0) {
        // The error lists every known model name, comma-separated, or "none" when define.ini
        // defines no models.
        std::string known;
        for (int i = 0; i < models.count(); ++i)
            known += (i ? ", " : "") + sjisToUtf8(models.item(i).name);
        throw CliError{"unknown model '" + modelName +
                       "' (define.ini knows: " + (known.empty() ? "none" : known) + ")"};
    }

    const std::string host = optionValue(args, "--host");
    if (host.empty()) throw CliError{"--host URL is required"};
    // Only a bare address passes: a missing host, a path other than "/" or any query is refused.
    UrlParts parts = splitHttpUrl(toSjis(host, "--host"));
    if (parts.host.empty()) throw CliError{"no host in '" + host + "'"};
    if (parts.path != "/" || !parts.query.empty())
        throw CliError{"--host takes the recorder's address without a path"};
    // The scheme stays part of the host string. The port comes from the URL when it has one,
    // otherwise 80, and --port, checked to 1..65535, overrides both.
    o.recorder.host = parts.scheme + "://" + parts.host;
    o.recorder.port = parts.port > 0 ? parts.port : 80;
    const std::string port = optionValue(args, "--port");
    if (!port.empty() &&
        (!parseInt(port, o.recorder.port) || o.recorder.port <= 0 || o.recorder.port > 65535))
        throw CliError{"--port needs a port number, not '" + port + "'"};
    o.recorder.user = toSjis(optionValue(args, "--user"), "--user");
    o.recorder.password = toSjis(optionValue(args, "--password"), "--password");
    // Password use is enabled exactly when a user is given; a password without --user is stored
    // but not enabled.
    o.recorder.enablePassword = !o.recorder.user.empty();
    // url and model are UTF-8 copies used only to name the recorder in messages.
    o.url = sjisToUtf8(o.recorder.host) + ":" + std::to_string(o.recorder.port);
    o.model = sjisToUtf8(models.item(o.recorder.modelIndex).name);
    return o;
}

// Rejects any word starting with "--" that is neither a valued option nor --replace or --add. The
// word after a valued option is skipped as its value and not checked here; words without "--" are
// left to parseOptions.
void checkOptions(const CliArgs& args) {
    const std::vector<std::string> valued{"--model", "--host",     "--port",
                                          "--user",  "--password", "--data-dir",
                                          "--title", "--start",    "--date"};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool takesValue = false;
        for (const auto& v : valued) takesValue |= a == v;
        if (takesValue) {
            ++i;
        } else if (a.rfind("--", 0) == 0 && a != "--replace" && a != "--add") {
            throw CliError{"unknown option '" + a + "'"};
        }
    }
}

// "the RD-XS40 at http://host:80"
std::string recorderName(const Options& o) { return "the " + o.model + " at " + o.url; }

// Prints one line naming the step, the recorder and likely causes, and returns exit status 1 so
// callers can return it directly.
int fail(const Options& o, const std::string& doing, const std::string& why) {
    std::cerr << "tavimora-cli recorder: " << doing << " " << recorderName(o)
              << " failed (recorder down, wrong address, user or password?): " << why << "\n";
    return 1;
}

// Same exit status for local write failures, which have nothing to do with the recorder.
int outputFailed(const std::string& what) {
    std::cerr << "tavimora-cli recorder: cannot write " << what << "\n";
    return 1;
}

// Whether `r` is what the delete options name.
bool selected(const Options& o, const Reservation& r) {
    // The title must match exactly; --start and --date only narrow the matches further.
    if (r.title != o.title) return false;
    // Only the start hour and minute are compared; the stop time plays no part.
    if (o.hasStart && (r.dateTimeStart.hour != o.hour || r.dateTimeStart.minute != o.minute))
        return false;
    // A repeating reservation counts on every day it records.
    return !o.hasDate || r.dateTimeStart.occursOn(o.date);
}

// Points the client at the recorder the options name; `done` and `failed` follow its job.
void attachClient(RecorderClient& client, Recorder& record, const Options& o,
                  const RecorderModels& models, bool& done, bool& failed) {
    // The client keeps only a pointer to `record`, so the caller's Recorder must outlive every job
    // the client runs.
    record.host = o.recorder.host;
    record.port = o.recorder.port;
    record.user = o.recorder.user;
    record.password = o.recorder.password;
    client.recorder = &record;
    client.model.assign(models.item(o.recorder.modelIndex));
    // Both callbacks set `done`, so the loop waiting on it also ends on an error; callers then
    // tell the two apart by `failed`.
    client.onFinished = [&done](RecorderClient&) { done = true; };
    client.onError = [&done, &failed](RecorderClient&) { failed = done = true; };
}

// Reads the list, requires exactly one reservation chosen by selected(), starts the client's
// delete job on a copy of it, and then checks the list that job read back.
int runDelete(const Options& o, const RecorderModels& models) {
    HeadlessLoop loop;
    StderrMessageBox messages;
    Recorder record(models);
    RecorderClient client(loop, messages);
    bool done = false, failed = false;
    attachClient(client, record, o, models, done, failed);
    // Waits until the current job sets `done` or kRunLimit passes; returns 0 on success, otherwise
    // the status from fail() with the reason.
    auto run = [&](const std::string& doing) {
        if (!loop.runUntil([&] { return done; }, kRunLimit))
            return fail(o, doing, "no answer in time");
        return failed ? fail(o, doing, client.errorText()) : 0;
    };
    client.readList();
    if (int status = run("reading the reservations of")) return status;

    std::vector<int> matches;
    for (int i = 0; i < client.items.count(); ++i)
        if (selected(o, client.items[i])) matches.push_back(i);
    // With zero or several matches nothing is deleted; the candidates are printed so the user can
    // narrow the choice, for example two same-titled reservations on different days.
    if (matches.size() != 1) {
        std::cerr << "tavimora-cli recorder: "
                  << (matches.empty() ? "no reservation"
                                      : std::to_string(matches.size()) + " reservations")
                  << " of " << recorderName(o)
                  << " match; nothing was deleted (give --start or --date to choose one)\n";
        for (int i : matches) std::cerr << "  " << formatReservation(client.items[i]) << "\n";
        return 1;
    }
    // The delete job reads the list again and acts only where it finds this reservation
    // once: between the two reads the recorder may have dropped it, or gained a twin.
    Reservation target;
    // The copy is taken before the delete job reads the list again and refills client.items;
    // recorderNumber is set explicitly along with the rest of the record.
    target.assign(client.items[matches[0]]);
    target.recorderNumber = client.items[matches[0]].recorderNumber;
    bool missing = false, several = false;
    // Ends the wait like a finished job; `twins` tells a reservation now listed several times
    // apart from one that is gone.
    client.onTargetMissing = [&](RecorderClient&, bool twins) {
        missing = done = true;
        several = twins;
    };
    // Both flags still hold the read job's result and must be cleared before the next wait.
    done = failed = false;
    client.deleteReservation(target);
    if (int status = run("deleting a reservation of")) return status;
    if (missing) {
        std::cerr << "tavimora-cli recorder: the reservation "
                  << (several ? "is now listed more than once by " : "is no longer listed by ")
                  << recorderName(o) << "; nothing was deleted: " << formatReservation(target)
                  << "\n";
        // Prints every listed reservation that sameReservation, using the client's listed keys,
        // takes for the target.
        if (several) {
            for (int i = 0; i < client.items.count(); ++i)
                if (sameReservation(client.items[i], target, client.listedKeys()))
                    std::cerr << "  " << formatReservation(client.items[i]) << "\n";
        }
        return 1;
    }
    // The list read back tells whether the recorder really dropped it.
    if (countSame(client.items, target, client.listedKeys()) != 0) {
        std::cerr << "tavimora-cli recorder: " << recorderName(o)
                  << " still holds the reservation after deleting it: " << formatReservation(target)
                  << "\n";
        return 1;
    }
    std::cout << "deleted " << formatReservation(target) << "\n";
    std::cout.flush();
    // Exit 0 only if standard output is still good after the flush.
    return std::cout ? 0 : outputFailed("standard output");
}

int runList(const Options& o, const RecorderModels& models) {
    HeadlessLoop loop;
    StderrMessageBox messages;
    Recorder record(models);
    RecorderClient client(loop, messages);
    bool done = false, failed = false;
    attachClient(client, record, o, models, done, failed);
    client.readList();
    if (!loop.runUntil([&] { return done; }, kRunLimit))
        return fail(o, "reading the reservations of", "no answer in time");
    if (failed) return fail(o, "reading the reservations of", client.errorText());
    // One formatReservation line per reservation, in the order the recorder listed them; an empty
    // list prints nothing and still returns 0.
    for (int i = 0; i < client.items.count(); ++i)
        std::cout << formatReservation(client.items.items(i)) << "\n";
    std::cout.flush();
    return std::cout ? 0 : outputFailed("the list to standard output");
}

// Runs one backup action to its end; the result text on success.
int runBackup(const Options& o, const RecorderModels& models) {
    ReservationList fromFile;
    if (o.action == "backup") {
        // An earlier backup may be replaced; any other file (a mistyped name, config.ini)
        // is kept, as there is no dialog here to ask before overwriting it.
        std::error_code ec;
        ReservationList existing;
        ReservationFileProblem problem;
        // The file is refused only when it is a regular file with a non-zero, readable size whose
        // first line already fails the reservation-file check; a missing or empty file, or one
        // that fails only on a later line, is overwritten.
        if (fs::is_regular_file(o.file, ec) && fs::file_size(o.file, ec) > 0 && !ec &&
            !existing.loadCheckedFile(o.file, problem) && problem.line == 1) {
            std::cerr << "tavimora-cli recorder: " << o.file.string()
                      << " exists and is not a reservation file; it was not overwritten\n";
            return 1;
        }
    }
    if (o.action == "restore") {
        std::error_code ec;
        // Restore needs an existing regular file; a folder or missing path is refused.
        if (!fs::is_regular_file(o.file, ec)) {
            std::cerr << "tavimora-cli recorder: no reservation file " << o.file << "\n";
            return 1;
        }
        // The whole file is checked before the recorder is touched.
        ReservationFileProblem problem;
        if (!fromFile.loadCheckedFile(o.file, problem)) {
            std::cerr << "tavimora-cli recorder: " << o.file.string();
            if (problem.line > 1) std::cerr << " line " << problem.line;
            std::cerr << (problem.line == 1 ? " is " : ": ") << problem.reason
                      << "; nothing was sent to the recorder\n";
            return 1;
        }
        // A file that loads but holds no reservations is refused before any connection is made.
        if (fromFile.count() == 0) {
            std::cerr << "tavimora-cli recorder: " << o.file << " holds no reservations\n";
            return 1;
        }
    }

    HeadlessLoop loop;
    StderrMessageBox messages;
    BackupProcedure backup(models, loop, messages);
    bool ok = false;
    SjisString failure;
    // onCompleted marks success; onFailed only keeps its text, and the wait below ends when
    // running() turns false.
    backup.onCompleted = [&](const SjisString&) { ok = true; };
    backup.onFailed = [&](const SjisString& text) { failure = text; };
    const bool save = o.action == "backup";
    // Saving reads from the recorder as source into o.file; loading sends the checked list to the
    // recorder as target, with o.replace choosing between replacing and adding.
    if (save) {
        backup.setSource(o.recorder);
        backup.startSave(o.file);
    } else {
        backup.setTarget(o.recorder);
        backup.startLoad(fromFile, o.replace);
    }
    const std::string doing = save ? "saving the reservations of" : "loading reservations into";
    if (!loop.runUntil([&] { return !backup.running(); }, kRunLimit))
        return fail(o, doing, "no answer in time");
    // A file error is reported first, as a local write failure naming the file, since the recorder
    // may have answered correctly.
    if (!ok && backup.fileFailed())
        return outputFailed(o.file.string() + ": " + backup.errorText());
    if (!ok && !backup.missingTitles().empty()) {
        // The recorder answered but did not keep everything: name what is missing.
        std::string text = sjisToUtf8(failure);
        // The failure text uses CRLF line breaks; each pair becomes a single newline for the
        // terminal, so "a\r\nb" prints as "a\nb".
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
            text.replace(at, 2, "\n");
        std::cerr << "tavimora-cli recorder: " << doing << " " << recorderName(o) << ": " << text
                  << "\n";
        return 1;
    }
    if (!ok) {
        // The procedure's own error text is preferred, otherwise the onFailed text. For a load
        // that left the recorder emptied, the load summary is appended.
        std::string why = backup.errorText().empty() ? sjisToUtf8(failure) : backup.errorText();
        if (!save && backup.recorderEmptied()) why += "; " + backup.loadSummary();
        return fail(o, doing, why);
    }
    if (save) {
        // The count is what the source client read, for example "saved 12 reservations to FILE".
        std::cout << "saved " << backup.sourceClient().items.count() << " reservations to "
                  << o.file.string() << "\n";
    } else {
        // Reads as "entered 5 reservations after deleting 3" for --replace or "entered 5
        // reservations behind 3 existing" for --add, with the number from targetHeld().
        std::cout << "entered " << fromFile.count() << " reservations "
                  << (o.replace ? "after deleting " : "behind ") << backup.targetHeld()
                  << (o.replace ? "" : " existing") << "\n";
    }
    std::cout.flush();
    return std::cout ? 0 : outputFailed("standard output");
}

// Runs checkOptions first so an unknown option is reported before define.ini is loaded; then needs
// --model, loads the models, parses the options against them and dispatches by action.
int runRecorder(const CliArgs& args) {
    checkOptions(args);
    const std::string modelName = optionValue(args, "--model");
    if (modelName.empty()) throw CliError{"--model NAME is required"};
    // The data folder defaults to the program's own folder.
    const fs::path folder = optionValue(args, "--data-dir", executableFolder().string());
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw CliError{"--data-dir " + folder.string() + " is not a folder"};
    // define.ini is accepted in the data folder or beside the program; DefinitionsFile is given
    // both folders.
    if (!fileExistsNoCase(folder, "define.ini") &&
        !fileExistsNoCase(executableFolder(), "define.ini"))
        throw CliError{"no define.ini in " + folder.string() + " or beside the program"};
    DefinitionsFile definitions(folder, executableFolder());
    RecorderModels models;
    models.load(definitions);

    const Options o = parseOptions(args, models, modelName);
    if (o.action == "list") return runList(o, models);
    if (o.action == "delete") return runDelete(o, models);
    // Only backup and restore are left after list and delete, and both go through BackupProcedure.
    return runBackup(o, models);
}

// Built during static initialization, so the "recorder" command with its usage text and entry
// point is registered before main runs.
CliRegistrar reg{{"recorder", kUsage, &runRecorder}};

}  // namespace
