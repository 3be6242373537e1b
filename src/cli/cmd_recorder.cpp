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
#include "cli/cli.h"
#include "net/http_client.h"
#include "recorder/recorder_client.h"
#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "base/files.h"
#include "runtime/headless_loop.h"
#include "base/keyed_record.h"
#include "records/recorder_models.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "recorder --model NAME --host URL [--port N] [--user U --password P] [--data-dir D] "
    "list | backup FILE | restore FILE --replace|--add: read a recorder's reservations, "
    "save them to a reservation file, or load a file's reservations into the recorder";

// Each request gives up after 5 s without progress and a job after three failures; this
// only bounds a recorder that keeps answering slowly.
constexpr auto kRunLimit = std::chrono::minutes(60);

fs::path ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

SjisString ToSjis(const std::string& utf8, const char* what) {
    try {
        return Utf8ToSjisStrict(utf8);
    } catch (const ConvertError&) {
        throw CliError{std::string(what) + " has characters that Shift-JIS cannot hold"};
    }
}

std::string TwoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string Trimmed(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// ON/OFF, encoder, date or repeat, times, channel, title; tab-separated, UTF-8.
std::string FormatReservation(const TRdSchedulelItem& r) {
    const TRdSchedulelDateTime& s = r.DateTimeStart;
    const TRdSchedulelDateTime& e = r.DateTimeStop;
    std::string line = r.Execution ? "ON" : "OFF";
    line += "\tR" + std::to_string(r.EncodeNo + 1);
    line += "\t" + Trimmed(SjisToUtf8(s.DisplayText("yyyy/mm/dd")));
    line += "\t" + TwoDigits(s.Hou) + ":" + TwoDigits(s.Min) + "-" + TwoDigits(e.Hou) + ":" +
            TwoDigits(e.Min);
    line += "\t" + SjisToUtf8(r.ChannelText) + "\t" + SjisToUtf8(r.Title);
    return line;
}

struct Options {
    std::string action;
    fs::path file;
    bool replace = false;
    std::string url;  // for messages
    TRdBackupRecorder recorder;
};

Options ParseOptions(const CliArgs& args, const TRdDefineItems& models,
                     const std::string& modelName) {
    Options o;
    const std::vector<std::string> positionals =
        PositionalArguments(args, {"--model", "--host", "--port", "--user", "--password", "--data-dir"});
    if (positionals.empty()) throw CliError{"give an action: list, backup FILE or restore FILE"};
    o.action = positionals[0];
    const size_t wanted = o.action == "list" ? 1 : 2;
    if (o.action != "list" && o.action != "backup" && o.action != "restore")
        throw CliError{"unknown action '" + o.action + "' (list, backup, restore)"};
    if (positionals.size() != wanted)
        throw CliError{o.action == "list" ? "list takes no file"
                                          : o.action + " needs exactly one FILE"};
    if (wanted == 2) o.file = positionals[1];
    const bool replace = HasFlag(args, "--replace"), add = HasFlag(args, "--add");
    if (o.action == "restore" && replace == add)
        throw CliError{"restore needs either --replace or --add"};
    if (o.action != "restore" && (replace || add))
        throw CliError{"--replace and --add belong to restore"};
    o.replace = replace;

    o.recorder.ModelIndex = models.IndexOfName(ToSjis(modelName, "--model"));
    if (o.recorder.ModelIndex < 0) {
        std::string known;
        for (int i = 0; i < models.Count(); ++i)
            known += (i ? ", " : "") + SjisToUtf8(models.Item(i).Name);
        throw CliError{"unknown model '" + modelName +
                       "' (define.ini knows: " + (known.empty() ? "none" : known) + ")"};
    }

    const std::string host = OptionValue(args, "--host");
    if (host.empty()) throw CliError{"--host URL is required"};
    THttpUrlParts parts = SplitHttpUrl(ToSjis(host, "--host"));
    if (parts.Host.empty()) throw CliError{"no host in '" + host + "'"};
    if (parts.Path != "/" || !parts.Query.empty())
        throw CliError{"--host takes the recorder's address without a path"};
    o.recorder.Host = parts.Scheme + "://" + parts.Host;
    o.recorder.Port = parts.Port > 0 ? parts.Port : 80;
    const std::string port = OptionValue(args, "--port");
    if (!port.empty() &&
        (!ParseInt(port, o.recorder.Port) || o.recorder.Port <= 0 || o.recorder.Port > 65535))
        throw CliError{"--port needs a port number, not '" + port + "'"};
    o.recorder.User = ToSjis(OptionValue(args, "--user"), "--user");
    o.recorder.Password = ToSjis(OptionValue(args, "--password"), "--password");
    o.recorder.EnablePassword = !o.recorder.User.empty();
    o.url = SjisToUtf8(o.recorder.Host) + ":" + std::to_string(o.recorder.Port);
    return o;
}

void CheckOptions(const CliArgs& args) {
    const std::vector<std::string> valued{"--model", "--host",     "--port",
                                          "--user",  "--password", "--data-dir"};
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

int Fail(const Options& o, const std::string& doing, const std::string& why) {
    std::cerr << "tavimora-cli recorder: " << doing << " " << o.url
              << " failed (recorder down, wrong address, user or password?): " << why << "\n";
    return 1;
}

int RunList(const Options& o, const TRdDefineItems& models) {
    HeadlessLoop loop;
    StderrMessageBox messages;
    TDataRdItem record(models);
    record.Host = o.recorder.Host;
    record.Port = o.recorder.Port;
    record.User = o.recorder.User;
    record.Password = o.recorder.Password;
    TGetRdRec client(loop, messages);
    client.Recorder = &record;
    client.Model.Assign(models.Item(o.recorder.ModelIndex));
    bool done = false, failed = false;
    client.OnFinished = [&](TGetRdRec&) { done = true; };
    client.OnError = [&](TGetRdRec&) { failed = done = true; };
    client.ReadList();
    if (!loop.RunUntil([&] { return done; }, kRunLimit))
        return Fail(o, "reading the reservations of", "no answer in time");
    if (failed) return Fail(o, "reading the reservations of", client.ErrorText());
    for (int i = 0; i < client.Items.Count(); ++i)
        std::cout << FormatReservation(client.Items.Items(i)) << "\n";
    std::cout.flush();
    return std::cout ? 0 : 1;
}

// Runs one backup action to its end; the result text on success.
int RunBackup(const Options& o, const TRdDefineItems& models) {
    TRdScheduleItems fromFile;
    if (o.action == "restore") {
        std::error_code ec;
        if (!fs::is_regular_file(o.file, ec)) {
            std::cerr << "tavimora-cli recorder: no reservation file " << o.file << "\n";
            return 1;
        }
        if (!fromFile.LoadFromFile(o.file)) {
            std::cerr << "tavimora-cli recorder: " << o.file
                      << " is not a reservation file (version line \"1\")\n";
            return 1;
        }
        if (fromFile.Count() == 0) {
            std::cerr << "tavimora-cli recorder: " << o.file << " holds no reservations\n";
            return 1;
        }
    }

    HeadlessLoop loop;
    StderrMessageBox messages;
    TRdRecBackup backup(models, loop, messages);
    bool ok = false;
    SjisString failure;
    backup.OnCompleted = [&](const SjisString&) { ok = true; };
    backup.OnFailed = [&](const SjisString& text) { failure = text; };
    const bool save = o.action == "backup";
    if (save) {
        backup.SetSource(o.recorder);
        backup.StartSave(o.file);
    } else {
        backup.SetTarget(o.recorder);
        backup.StartLoad(fromFile, o.replace);
    }
    const std::string doing = save ? "saving the reservations of" : "loading reservations into";
    if (!loop.RunUntil([&] { return !backup.Running(); }, kRunLimit))
        return Fail(o, doing, "no answer in time");
    if (!ok) {
        const std::string why =
            backup.ErrorText().empty() ? SjisToUtf8(failure) : backup.ErrorText();
        return Fail(o, doing, why);
    }
    if (save) {
        std::cout << "saved " << backup.SourceClient().Items.Count() << " reservations to "
                  << o.file.string() << "\n";
    } else {
        std::cout << "entered " << fromFile.Count() << " reservations "
                  << (o.replace ? "after deleting " : "behind ") << backup.TargetHeld()
                  << (o.replace ? "" : " existing") << "\n";
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}

int RunRecorder(const CliArgs& args) {
    CheckOptions(args);
    const std::string modelName = OptionValue(args, "--model");
    if (modelName.empty()) throw CliError{"--model NAME is required"};
    const fs::path folder = OptionValue(args, "--data-dir", ExecutableFolder().string());
    if (!FileExistsNoCase(folder, "define.ini") &&
        !FileExistsNoCase(ExecutableFolder(), "define.ini"))
        throw CliError{"no define.ini in " + folder.string() + " or beside the program"};
    TDataDef definitions(folder, ExecutableFolder());
    TRdDefineItems models;
    models.Load(definitions);

    const Options o = ParseOptions(args, models, modelName);
    if (o.action == "list") return RunList(o, models);
    return RunBackup(o, models);
}

CliRegistrar reg{{"recorder", kUsage, &RunRecorder}};

}  // namespace
