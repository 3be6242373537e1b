#include "sim/recorder_sim.h"

#include <cstdio>
#include <random>
#include <stdexcept>

#include "sim/sim_text.h"
#include "base/files.h"
#include "base/keyed_record.h"

namespace {

const SjisString kHost = "http://127.0.0.1";
const char* const kStateHeader = "TavimoraRecorderState=1";

// --- small text helpers ---------------------------------------------------

SjisString Decimal(int value) { return std::to_string(value); }

SjisString Two(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

int ToInt(std::string_view text, int fallback = 0) {
    int value = 0;
    return ParseInt(text, value) ? value : fallback;
}

// A script string literal's contents (then HTML-encoded like everything else).
SjisString Js(std::string_view text) {
    SjisString out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return EscapeHtml(out);
}

SjisString WithoutSpaces(std::string_view text) {
    SjisString out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

int Position(const std::vector<SjisString>& codes, std::string_view code, int fallback = 0) {
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return static_cast<int>(i);
    return fallback;
}

int OptionPosition(const std::vector<RecorderOption>& options, std::string_view value,
                   int fallback = 0) {
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].Value == value) return static_cast<int>(i);
    return fallback;
}

const SjisString& NameAt(const std::vector<SjisString>& table, int i) {
    return table.at(i >= 0 && static_cast<size_t>(i) < table.size() ? static_cast<size_t>(i) : 0);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

SjisString PercentDecode(std::string_view text, bool plusIsSpace) {
    SjisString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// State file values: "%", TAB, CR and LF escaped.
SjisString FileEscape(std::string_view text) {
    SjisString out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '\t')
            out += "%09";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

std::vector<SjisString> SplitTabs(std::string_view text) {
    std::vector<SjisString> parts;
    size_t start = 0;
    for (;;) {
        const size_t tab = text.find('\t', start);
        parts.push_back(PercentDecode(text.substr(start, tab - start), false));
        if (tab == std::string_view::npos) return parts;
        start = tab + 1;
    }
}

std::vector<SjisString> ToSjisList(std::initializer_list<const char*> utf8) {
    std::vector<SjisString> v;
    for (const char* s : utf8) v.push_back(J(s));
    return v;
}

std::vector<RecorderOption> Options(
    std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<RecorderOption> v;
    for (const auto& [value, text] : list) v.push_back({J(value), J(text)});
    return v;
}

// The list page's text of each repeat mode, by the mode's position in RepeatCodes().
const std::vector<SjisString>& ListModeTexts() {
    static const std::vector<SjisString> texts =
        ToSjisList({"", "毎日曜日", "毎月曜日", "毎火曜日", "毎水曜日", "毎木曜日", "毎金曜日",
               "毎土曜日", "毎日", "毎月～木", "毎月～金", "毎月～土"});
    return texts;
}

SjisString ListDateText(const SjisString& date) {
    const int mode = Position(RepeatCodes(), date, 0);
    return mode > 0 && !date.empty() ? ListModeTexts()[static_cast<size_t>(mode)] : date;
}

// The script-page recorders' own rate list (the "vrate_current" positions) with the form
// code of each: SP, LP, A1, A2, DL, MN1.0, MN1.4, MN2.0 .. MN9.2, MN9.2, ｼﾞｬｽﾄ.
const std::vector<SjisString>& ScriptRateCodes() {
    static const std::vector<SjisString> codes = [] {
        std::vector<SjisString> v = {"1", "2", "4", "5", "7", "1000", "1400"};
        for (int code = 2000; code <= 9200; code += 200) v.push_back(Decimal(code));
        v.push_back("9200");
        v.push_back("9201");
        return v;
    }();
    return codes;
}

// The channel array (index into ChannelLists) of each broadcast medium position.
int MediumList(int medium) {
    constexpr int lists[] = {0, 2, 3, 4};  // uva, uvd, bsd, csd
    return medium >= 0 && medium < 4 ? lists[medium] : -1;
}

constexpr const char* kListNames[5] = {"uva", "bsa", "uvd", "bsd", "csd"};

HttpResponse MakePage(SjisString body) {
    return HttpResponse{.Status = 200,
                        .Headers = {{"Content-Type", "text/html; charset=Shift_JIS"}},
                        .Body = std::move(body)};
}

HttpResponse NotFound() {
    return HttpResponse{
        .Status = 404, .Headers = {{"Content-Type", "text/plain"}}, .Body = "Not Found"};
}

SjisString SimplePage(std::string_view title, std::string_view text) {
    return "<html>\r\n<head><title>" + SjisString(title) + "</title></head>\r\n<body>" +
           SjisString(text) + "</body>\r\n</html>\r\n";
}

// --- page parts -------------------------------------------------------------

struct SelectLayout {
    const char* name;
    bool quotedName;
    bool upper;  // second selection style: upper-case tags, unquoted values
};

SjisString SelectElement(const SelectLayout& layout, const std::vector<SjisString>& codes,
                         const std::vector<SjisString>& names, const SjisString& chosen) {
    SjisString p;
    if (layout.upper) {
        p += "<SELECT name=" + SjisString(layout.name) + ">\r\n";
        for (size_t i = 0; i < codes.size(); ++i)
            p += "<OPTION value=" + codes[i] + (codes[i] == chosen ? " selected" : "") + ">" +
                 EscapeHtml(names.at(i)) + "</OPTION>\r\n";
        return p + "</SELECT>\r\n";
    }
    p += layout.quotedName ? "<select name=\"" + SjisString(layout.name) + "\">\r\n"
                           : "<select name=" + SjisString(layout.name) + ">\r\n";
    for (size_t i = 0; i < codes.size(); ++i)
        p += "<option value=\"" + codes[i] + "\"" + (codes[i] == chosen ? " selected" : "") + ">" +
             EscapeHtml(names.at(i)) + "</option>\r\n";
    return p + "</select>\r\n";
}

SjisString ValueArray(const std::vector<SjisString>& values) {
    SjisString p = "\r\n";
    for (size_t i = 0; i < values.size(); ++i)
        p += "\t\"" + Js(values[i]) + "\"" + (i + 1 < values.size() ? "," : "") + "\r\n";
    return p;
}

SjisString TextArray(const std::vector<SjisString>& texts) {
    SjisString p;
    for (size_t i = 0; i < texts.size(); ++i) p += (i ? ",\"" : "\"") + Js(texts[i]) + "\"";
    return p;
}

void ArrayPair(SjisString& p, const SjisString& name, const std::vector<RecorderOption>& options) {
    std::vector<SjisString> values, texts;
    for (const RecorderOption& o : options) {
        values.push_back(o.Value);
        texts.push_back(o.Text);
    }
    // The text arrays pad their names to the value arrays' width, as the recorder does.
    p += "var " + name + "_text    = new Array(" + TextArray(texts) + ");\r\n";
    p += "var " + name + "_value   = new Array(" + ValueArray(values) + ");\r\n";
}

}  // namespace

// --- reservations, state ----------------------------------------------------

SjisString RecorderReservation::Field(std::string_view key) const {
    for (const auto& [k, v] : Fields)
        if (k == key) return v;
    return {};
}

bool RecorderReservation::HasField(std::string_view key) const {
    for (const auto& field : Fields)
        if (field.first == key) return true;
    return false;
}

void RecorderReservation::SetField(std::string_view key, SjisString value) {
    for (auto& [k, v] : Fields) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    Fields.emplace_back(SjisString(key), std::move(value));
}

RecorderState DefaultRecorderState() {
    RecorderState s;
    s.Folders = Options(
        {{"ルート", "ルート"}, {"ドラマ", "ドラマ"}, {"映画", "映画"}, {"アニメ", "アニメ"}});
    for (size_t i = 0; i < RdGenruNames().size(); ++i)
        s.Genres.push_back({Decimal(static_cast<int>(i)), RdGenruNames()[i]});
    s.Channels = Options({{"1", "NHK総合"},
                          {"3", "NHK教育"},
                          {"4", "日本テレビ"},
                          {"6", "TBS"},
                          {"8", "フジテレビ"},
                          {"10", "テレビ朝日"},
                          {"12", "テレビ東京"},
                          {"101", "BS 1"},
                          {"SP100", "スカパー 100"}});
    s.Media = Options({{"1", "地上アナログ"},
                       {"2", "地上デジタル"},
                       {"3", "BSデジタル"},
                       {"4", "110度CS"},
                       {"5", "外部入力L1"},
                       {"6", "外部入力L2"},
                       {"7", "外部入力L3"}});
    s.ChannelLists[0] =
        Options({{"1", "NHK総合"}, {"3", "NHK教育"}, {"4", "日本テレビ"}, {"6", "TBS"}});
    s.ChannelLists[1] = Options({{"5", "BS-hi"}, {"7", "BS2"}});
    s.ChannelLists[2] = Options({{"011", "NHK総合D"}, {"021", "NHK教育D"}, {"041", "日テレD"}});
    s.ChannelLists[3] = Options({{"101", "BS1"},
                                 {"102", "BS2"},
                                 {"103", "BShi"},
                                 {"141", "BS日テレ"},
                                 {"151", "BS朝日"},
                                 {"161", "BS-TBS"}});
    s.ChannelLists[4] = Options({{"333", "CS333"}, {"055", "ショップ"}});
    s.Priorities = {"2", "1", "0"};
    return s;
}

RecorderReservation SeedReservation(RecorderFamily family, const RecorderState& options,
                                    const RecorderSeed& seed) {
    RecorderReservation r;
    auto add = [&r](const char* key, SjisString value) {
        r.Fields.emplace_back(key, std::move(value));
    };
    const SjisString folder = options.Folders.empty() ? J("ルート") : options.Folders[0].Value;
    add("Decode", "S");
    add("bExec", seed.Exec ? "ON" : "OFF");
    if (family == RecorderFamily::Frame) {
        add("title_name", seed.Title);
        add("genre", seed.Genre);
        add("channel", seed.Channel);
        add("date", seed.Date);
        add("start_hour", Decimal(seed.StartHour));
        add("start_minute", Decimal(seed.StartMinute));
        add("enc_type", Decimal(seed.Encoder + 1));
        add("end_hour", Decimal(seed.EndHour));
        add("end_minute", Decimal(seed.EndMinute));
        add("disc", "0");
        add("vrate", "1");
        add("amode", "1");
        add("gcode_name", "");
        add("dvdr", "1");
        add("aspect", "1");
        add("bVPerform", "0");
        add("bAutoChapter", "0");
        add("bAudioAutoChapter", "0");
        add("folder", folder);
        add("bDvdAutoChapter", "0");
        add("lVoice", "1");
        add("detail", seed.Detail);
    } else {
        const size_t medium = static_cast<size_t>(std::max(seed.Medium, 0));
        const SjisString broadcast =
            medium < options.Media.size() ? options.Media[medium].Value : "";
        add("start_form", "");
        add("title_name", seed.Title);
        add("detail", seed.Detail);
        add("genre", seed.Genre);
        add("enc_type", Decimal(seed.Encoder));
        add("broadcast", broadcast);
        add("channel_list", Decimal(seed.ListPosition));
        add("rec_priority", options.Priorities[0]);
        add("maiyoubi_type", Position(RepeatCodes(), seed.Date, 0) > 0 ? "1" : "0");
        add("date", seed.Date);
        add("start_hour", Decimal(seed.StartHour));
        add("start_minute", Decimal(seed.StartMinute));
        add("end_hour", Decimal(seed.EndHour));
        add("end_minute", Decimal(seed.EndMinute));
        add("disc", "0");
        add("folder", folder);
        add("vrate", "1");
        add("amode", "1");
        add("sport_ext", "0");
        add("title_link", "0");
        add("auto_delete", "0");
        add("dvdr", "1");
        add("lVoice", "1");
        add("aspect", "1");
        add("bVPerform", "0");
        add("bAutoChapter", "0");
    }
    add("end_form", "0");
    return r;
}

void AddSeededReservation(RecorderFamily family, RecorderState& state, const RecorderSeed& seed) {
    RecorderReservation r = SeedReservation(family, state, seed);
    r.RdNo = state.NextRdNo++;
    state.Reservations.push_back(std::move(r));
}

RecorderState DemoRecorderState(RecorderFamily family, const DateTime& today) {
    RecorderState s = DefaultRecorderState();
    auto date = [](const DateTime& d) {
        static const std::vector<SjisString> weekdays =
            ToSjisList({"日", "月", "火", "水", "木", "金", "土"});
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d(", d.Year, d.Month, d.Day);
        return SjisString(buffer) + weekdays.at(static_cast<size_t>(d.DayOfWeek() - 1)) + ")";
    };
    const RecorderSeed seeds[] = {
        {.Title = J("ニュース７"),
         .Channel = "1",
         .Medium = 0,
         .ListPosition = 0,
         .Date = "11",
         .StartHour = 19,
         .StartMinute = 0,
         .EndHour = 19,
         .EndMinute = 30},
        {.Title = J("連続ドラマ"),
         .Channel = "4",
         .Medium = 1,
         .ListPosition = 2,
         .Date = date(today),
         .StartHour = 21,
         .StartMinute = 0,
         .EndHour = 21,
         .EndMinute = 54,
         .Detail = J("第５話")},
        {.Title = J("深夜映画"),
         .Channel = "6",
         .Medium = 2,
         .ListPosition = 4,
         .Date = date(today.AddDays(1)),
         .StartHour = 23,
         .StartMinute = 30,
         .EndHour = 1,
         .EndMinute = 30,
         .Genre = "0"},
    };
    for (const RecorderSeed& seed : seeds) AddSeededReservation(family, s, seed);
    return s;
}

SjisString FormatRecorderState(const RecorderState& state) {
    SjisString out = SjisString(kStateHeader) + "\n";
    auto line = [&out](std::string_view key, std::string_view value) {
        out += SjisString(key) + "=" + SjisString(value) + "\n";
    };
    auto options = [&](const char* key, const std::vector<RecorderOption>& list) {
        for (const RecorderOption& o : list)
            line(key, FileEscape(o.Value) + "\t" + FileEscape(o.Text));
    };
    line("PageNo", Decimal(state.PageNo));
    line("NextRdNo", Decimal(state.NextRdNo));
    options("Folder", state.Folders);
    options("Genre", state.Genres);
    options("Channel", state.Channels);
    options("Media", state.Media);
    for (size_t i = 0; i < state.ChannelLists.size(); ++i)
        for (const RecorderOption& o : state.ChannelLists[i])
            line("ChannelList", Decimal(static_cast<int>(i) + 1) + "\t" + FileEscape(o.Value) +
                                    "\t" + FileEscape(o.Text));
    for (const SjisString& p : state.Priorities) line("Priority", FileEscape(p));
    for (const RecorderReservation& r : state.Reservations) {
        line("Reservation", Decimal(r.RdNo));
        for (const auto& [key, value] : r.Fields)
            line("Field", FileEscape(key) + "\t" + FileEscape(value));
    }
    return out;
}

RecorderState ParseRecorderState(std::string_view text) {
    const std::vector<SjisString> lines = SplitLines(text);
    if (lines.empty() || lines.front() != kStateHeader)
        throw std::runtime_error("not a recorder state file (the first line must be \"" +
                                 std::string(kStateHeader) + "\")");
    RecorderState s = DefaultRecorderState();
    bool seenFolder = false, seenGenre = false, seenChannel = false, seenMedia = false;
    bool seenLists = false;
    int priorities = 0;
    auto option = [](std::vector<RecorderOption>& list, bool& seen, std::string_view value) {
        if (!seen) list.clear();
        seen = true;
        std::vector<SjisString> parts = SplitTabs(value);
        parts.resize(2);
        list.push_back({parts[0], parts[1]});
    };
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (key == "PageNo") {
            s.PageNo = ToInt(value);
        } else if (key == "NextRdNo") {
            s.NextRdNo = ToInt(value, 1);
        } else if (key == "Folder") {
            option(s.Folders, seenFolder, value);
        } else if (key == "Genre") {
            option(s.Genres, seenGenre, value);
        } else if (key == "Channel") {
            option(s.Channels, seenChannel, value);
        } else if (key == "Media") {
            option(s.Media, seenMedia, value);
        } else if (key == "ChannelList") {
            if (!seenLists)
                for (auto& list : s.ChannelLists) list.clear();
            seenLists = true;
            std::vector<SjisString> parts = SplitTabs(value);
            parts.resize(3);
            const int tag = ToInt(parts[0]);
            if (tag >= 1 && tag <= 5)
                s.ChannelLists[static_cast<size_t>(tag - 1)].push_back({parts[1], parts[2]});
        } else if (key == "Priority") {
            if (priorities < 3)
                s.Priorities[static_cast<size_t>(priorities++)] = PercentDecode(value, false);
        } else if (key == "Reservation") {
            RecorderReservation r;
            r.RdNo = ToInt(value);
            s.Reservations.push_back(std::move(r));
        } else if (key == "Field" && !s.Reservations.empty()) {
            std::vector<SjisString> parts = SplitTabs(value);
            parts.resize(2);
            s.Reservations.back().Fields.emplace_back(parts[0], parts[1]);
        }
    }
    // Numbers stay unique whatever the file says.
    for (const RecorderReservation& r : s.Reservations)
        s.NextRdNo = std::max(s.NextRdNo, r.RdNo + 1);
    return s;
}

RecorderState LoadRecorderStateFile(const std::filesystem::path& path) {
    return ParseRecorderState(ReadFileBytes(path));
}

std::vector<std::pair<SjisString, SjisString>> DecodeFormBody(std::string_view body) {
    std::vector<std::pair<SjisString, SjisString>> fields;
    size_t start = 0;
    for (;;) {
        const size_t amp = body.find('&', start);
        const std::string_view field = body.substr(start, amp - start);
        if (!field.empty()) {
            const size_t eq = field.find('=');
            fields.emplace_back(PercentDecode(field.substr(0, eq), true),
                                eq == std::string_view::npos
                                    ? SjisString()
                                    : PercentDecode(field.substr(eq + 1), true));
        }
        if (amp == std::string_view::npos) return fields;
        start = amp + 1;
    }
}

// --- the recorder -------------------------------------------------------------

RecorderSim::RecorderSim(RecorderSimConfig config)
    : family_(config.Family),
      model_(config.Model),
      user_(std::move(config.User)),
      password_(std::move(config.Password)),
      stateFile_(std::move(config.StateFile)),
      port_(config.Port) {
    if (!stateFile_.empty() && std::filesystem::exists(stateFile_))
        state_ = LoadRecorderStateFile(stateFile_);
    else if (config.Initial)
        state_ = *config.Initial;
    else
        state_ = DefaultRecorderState();
    Start();
}

RecorderSim::~RecorderSim() { Down(); }

const SjisString& RecorderSim::Host() const { return kHost; }

int RecorderSim::PageNo() const {
    std::lock_guard lock(mutex_);
    return state_.PageNo;
}

void RecorderSim::Start() {
    {
        std::lock_guard lock(mutex_);
        thread_local std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<int> pick(1000, 9999);
        int page = pick(random);
        while (page == state_.PageNo) page = pick(random);
        state_.PageNo = page;
        selectedRdNo_ = 0;
        slotSelected_ = false;
        Save();
    }
    auto server =
        std::make_unique<HttpServer>([this](const HttpRequest& r) { return Handle(r); }, port_);
    if (!user_.empty()) server->SetOptions(HttpServerOptions{.User = user_, .Password = password_});
    std::lock_guard lock(mutex_);
    port_ = server->Port();
    server_ = std::move(server);
}

void RecorderSim::Down() {
    std::unique_ptr<HttpServer> server;
    {
        std::lock_guard lock(mutex_);
        server = std::move(server_);
    }
    // Outside the lock: stopping waits for connections whose handler wants it.
    server.reset();
}

void RecorderSim::Up() {
    if (IsUp()) return;
    Start();
}

bool RecorderSim::IsUp() const {
    std::lock_guard lock(mutex_);
    return server_ != nullptr;
}

RecorderState RecorderSim::State() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void RecorderSim::SetState(RecorderState state) {
    std::lock_guard lock(mutex_);
    state.PageNo = state_.PageNo;
    for (const RecorderReservation& r : state.Reservations)
        state.NextRdNo = std::max(state.NextRdNo, r.RdNo + 1);
    state_ = std::move(state);
    selectedRdNo_ = 0;
    slotSelected_ = false;
    Save();
}

std::vector<RecorderReservation> RecorderSim::Reservations() const {
    std::lock_guard lock(mutex_);
    return state_.Reservations;
}

void RecorderSim::AddReservation(RecorderReservation reservation) {
    std::lock_guard lock(mutex_);
    if (reservation.RdNo == 0) reservation.RdNo = state_.NextRdNo;
    state_.NextRdNo = std::max(state_.NextRdNo, reservation.RdNo + 1);
    state_.Reservations.push_back(std::move(reservation));
    Save();
}

void RecorderSim::DropConnections(int count, int after) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < count; ++i) drops_.insert(log_.size() + static_cast<size_t>(after + i));
}

std::vector<std::string> RecorderSim::RequestLog() const {
    std::lock_guard lock(mutex_);
    return log_;
}

size_t RecorderSim::RequestCount() const {
    std::lock_guard lock(mutex_);
    return log_.size();
}

void RecorderSim::ClearRequestLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
    drops_.clear();
}

SjisString RecorderSim::ListPage() const {
    std::lock_guard lock(mutex_);
    return ListPageLocked();
}

SjisString RecorderSim::DetailPage(int index) const {
    std::lock_guard lock(mutex_);
    const auto& list = state_.Reservations;
    return DetailPageLocked(index >= 0 && static_cast<size_t>(index) < list.size()
                                ? &list[static_cast<size_t>(index)]
                                : nullptr);
}

void RecorderSim::Save() const {
    if (stateFile_.empty()) return;
    WriteFileAtomic(stateFile_, FormatRecorderState(state_));
}

HttpResponse RecorderSim::Handle(const HttpRequest& request) {
    std::lock_guard lock(mutex_);
    log_.push_back(request.Method + " " + request.Path +
                   (request.Query.empty() ? "" : "?" + request.Query));
    if (drops_.erase(log_.size() - 1) != 0) {
        HttpResponse dropped;
        dropped.Drop = true;
        return dropped;
    }
    return Serve(request);
}

const RecorderReservation* RecorderSim::Selected() const {
    if (selectedRdNo_ == 0) return nullptr;
    for (const RecorderReservation& r : state_.Reservations)
        if (r.RdNo == selectedRdNo_) return &r;
    return nullptr;
}

// Frame-page family: the query is the reservation's index, the count selecting the empty
// slot. Script-page family: "<RdNo>&<index + 1>", RdNo 0 selecting the empty slot.
bool RecorderSim::Select(std::string_view query) {
    const auto& list = state_.Reservations;
    int index = -1;
    if (family_ == RecorderFamily::Frame) {
        if (!ParseInt(query, index) || index < 0 || static_cast<size_t>(index) > list.size())
            return false;
        selectedRdNo_ =
            static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].RdNo : 0;
        slotSelected_ = static_cast<size_t>(index) == list.size();
        return true;
    }
    int number = 0;
    if (!ParseInt(query.substr(0, query.find('&')), number)) return false;
    if (number == 0) {
        selectedRdNo_ = 0;
        slotSelected_ = true;
        return true;
    }
    for (const RecorderReservation& r : list) {
        if (r.RdNo != number) continue;
        selectedRdNo_ = number;
        slotSelected_ = false;
        return true;
    }
    return false;
}

void RecorderSim::Enter(std::string_view body) {
    auto fields = DecodeFormBody(body);
    if (slotSelected_) {
        RecorderReservation r;
        r.RdNo = state_.NextRdNo++;
        r.Fields = std::move(fields);
        state_.Reservations.push_back(std::move(r));
    } else {
        for (RecorderReservation& r : state_.Reservations)
            if (r.RdNo == selectedRdNo_ && selectedRdNo_ != 0) r.Fields = std::move(fields);
    }
    selectedRdNo_ = 0;
    slotSelected_ = false;
    Save();
}

void RecorderSim::DeleteSelected() {
    auto& list = state_.Reservations;
    if (selectedRdNo_ != 0)
        std::erase_if(list,
                      [this](const RecorderReservation& r) { return r.RdNo == selectedRdNo_; });
    selectedRdNo_ = 0;
    slotSelected_ = false;
    Save();
}

HttpResponse RecorderSim::Serve(const HttpRequest& request) {
    const bool script = family_ == RecorderFamily::Script;
    std::string_view path = request.Path;
    if (path == (script ? "/reserve/b_rsv.htm" : "/program/b_prgrm.htm")) return MakePage(FramePage());

    // "/<folder>/<page number>/<name>"
    if (path.empty() || path.front() != '/') return NotFound();
    path.remove_prefix(1);
    const size_t slash1 = path.find('/');
    const size_t slash2 = slash1 == std::string_view::npos ? slash1 : path.find('/', slash1 + 1);
    if (slash2 == std::string_view::npos) return NotFound();
    const std::string_view folder = path.substr(0, slash1);
    int page = 0;
    // Pages under another page number belong to another start of the recorder.
    if (!ParseInt(path.substr(slash1 + 1, slash2 - slash1 - 1), page) || page != state_.PageNo)
        return NotFound();
    const std::string_view name = path.substr(slash2 + 1);
    const std::string_view body =
        request.Body.empty() ? std::string_view(request.Query) : request.Body;

    if (folder == "program") {
        if (name == "program.htm") return MakePage(ListPageLocked());
        if (name == "entry.htm") {
            Enter(body);
            return MakePage(SimplePage(J("予約登録"), J("予約を登録しました。")));
        }
        if (name == "delete.htm") {
            DeleteSelected();
            return MakePage(SimplePage(J("予約削除"), J("予約を削除しました。")));
        }
        if (!script && name == "b_proginfo.htm") {
            if (!Select(request.Query)) return NotFound();
            return MakePage(SimplePage(J("予約詳細"), "<a href=\"/program/" + Decimal(state_.PageNo) +
                                                      "/proginfo.htm\">" + J("詳細") + "</a>"));
        }
        if (!script && name == "proginfo.htm") return MakePage(DetailPageLocked(Selected()));
    } else if (folder == "reserve" && script) {
        if (name == "rsvinfo.htm") {
            if (!request.Query.empty() && !Select(request.Query)) return NotFound();
            return MakePage(DetailPageLocked(Selected()));
        }
        if (name == "b_rsvinfo.htm") {
            if (!Select(request.Query)) return NotFound();
            return MakePage("<html>\r\n<head><title>" + J("予約情報") +
                        "</title></head>\r\n<frameset rows=\"*\">\r\n<frame src=\"/reserve/" +
                        Decimal(state_.PageNo) +
                        "/rsvinfo.htm\" name=\"info\">\r\n</frameset>\r\n</html>\r\n");
        }
        if (name == "reserve.htm")
            return MakePage(SimplePage(J("予約"), "<a href=\"/program/" + Decimal(state_.PageNo) +
                                                  "/program.htm\">" + J("予約一覧") + "</a>"));
    }
    return NotFound();
}

SjisString RecorderSim::FramePage() const {
    const SjisString page = Decimal(state_.PageNo);
    SjisString p =
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=Shift_JIS\">\r\n<title>" +
        EscapeHtml(model_.Name) + "</title>\r\n</head>\r\n";
    if (family_ == RecorderFamily::Script) {
        // The menu frame comes first, as on the recorder.
        p += "<frameset cols=\"160,*\" border=\"0\">\r\n"
             "<frame src=\"/reserve/b_menu.htm\" name=\"menu\" scrolling=\"no\">\r\n"
             "<frame src=\"/reserve/" +
             page + "/reserve.htm\" name=\"main\">\r\n</frameset>\r\n";
    } else {
        p += "<frameset rows=\"64,*\" border=\"0\">\r\n"
             "<frame src=\"/program/b_title.htm\" name=\"title\" scrolling=\"no\">\r\n"
             "<frameset cols=\"160,*\" name=\"sub\">\r\n"
             "<frame src=\"/program/" +
             page +
             "/program.htm\" name=\"main\">\r\n"
             "<frame src=\"/program/b_menu.htm\" name=\"menu\">\r\n"
             "</frameset>\r\n</frameset>\r\n";
    }
    return p + "</html>\r\n";
}

SjisString RecorderSim::ListPageLocked() const {
    const auto& list = state_.Reservations;
    SjisString p =
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=Shift_JIS\">\r\n<title>" +
        J("予約一覧") + "</title>\r\n";
    if (family_ == RecorderFamily::Script) {
        p += "<script language=\"JavaScript\">\r\n";
        for (int c = 1; c <= 8; ++c) p += "var c" + Decimal(c) + " = new Array();\r\n";
        p += "</script>\r\n</head>\r\n<body onLoad=\"DrawData()\">\r\n<DIV ID=\"DrawArea\">\r\n"
             "<script language=\"JavaScript\">\r\n";
        for (size_t i = 0; i < list.size(); ++i) {
            const RecorderReservation& r = list[i];
            const SjisString at = "[" + Decimal(static_cast<int>(i)) + "]=\"";
            const int medium = OptionPosition(state_.Media, r.Field("broadcast"), -1);
            const int listIndex = MediumList(medium);
            const int k = ToInt(r.Field("channel_list"));
            SjisString caption = r.Field("channel_no");
            if (medium >= 4) caption = "L" + Decimal(medium - 3);
            if (listIndex >= 0 && k >= 0 &&
                static_cast<size_t>(k) < state_.ChannelLists[static_cast<size_t>(listIndex)].size())
                caption =
                    state_.ChannelLists[static_cast<size_t>(listIndex)][static_cast<size_t>(k)]
                        .Text;
            p += "c1" + at + Decimal(r.RdNo) + "\";";
            p += "c2" + at + (r.Field("bExec") == "ON" ? "1" : "0") + "\";";
            p += "c3" + at + Js(r.Field("title_name")) + "\";";
            p += "c4" + at + Decimal(ToInt(r.Field("enc_type"))) + "\";";
            p += "c5" + at + Js(caption) + "\";";
            p += "c6" + at + Js(ListDateText(r.Field("date"))) + "\";";
            p += "c7" + at + Two(ToInt(r.Field("start_hour"))) + ":" +
                 Two(ToInt(r.Field("start_minute"))) + "\";";
            p += "c8" + at + Two(ToInt(r.Field("end_hour"))) + ":" + Two(ToInt(r.Field("end_minute"))) +
                 "\";\r\n";
        }
        p += "function\tDrawData(){\r\n\tfor (i = 0; i < c1.length; i++) "
             "document.write(c3[i]);\r\n}\r\n"
             "</script>\r\n</DIV>\r\n</body>\r\n</html>\r\n";
        return p;
    }

    const bool ex5 = model_.Ex5 != 0;
    const bool encoders = model_.EncoderMax >= 2;
    const SjisString page = Decimal(state_.PageNo);
    const SjisString td = ex5 ? "<TD" : "<td";
    p += "</head>\r\n<body>\r\n<table border=\"0\" cellspacing=\"1\" cellpadding=\"2\">\r\n";
    auto rowStart = [&](size_t i) {
        SjisString number = Decimal(static_cast<int>(i) + 1);
        if (number.size() > 2) number.erase(0, number.size() - 2);  // the cell shows two digits
        return "<tr>\r\n<td valign=\"middle\" width=\"18\" class=\"text\">" + number + "</td>\r\n";
    };
    for (size_t i = 0; i < list.size(); ++i) {
        const RecorderReservation& r = list[i];
        const SjisString channel = r.Field("channel");
        SjisString caption = channel;
        const int at = OptionPosition(state_.Channels, channel, -1);
        if (at >= 0) caption = WithoutSpaces(state_.Channels[static_cast<size_t>(at)].Text);
        p += rowStart(i);
        p += "<td valign=\"middle\" width=\"20\"><img src=\"/img/parts/check_" +
             SjisString(r.Field("bExec") == "ON" ? "on" : "off") +
             ".gif\" width=\"16\" height=\"16\"></td>\r\n";
        p += td + " valign=\"middle\" class=\"text\">" + (ex5 ? "<A" : "<a") + " href=\"/program/" +
             page + "/b_proginfo.htm?" + Decimal(static_cast<int>(i)) + "\">" +
             EscapeHtml(r.Field("title_name")) + (ex5 ? "</A></TD>" : "</a></td>") + "\r\n";
        if (encoders) {
            const SjisString encoder = r.HasField("enc_type") ? r.Field("enc_type") : "1";
            p += "<td valign=\"middle\" width=\"20\"><img src=\"/img/parts/act_R" +
                 EscapeHtml(encoder) + ".gif\"></td>\r\n";
        }
        // The upper-case model opens the channel cell in capitals too.
        p += td + " valign=\"middle\" class=\"text\">" + EscapeHtml(caption) + "</td>\r\n";
        p += "<td class=\"text\">" + EscapeHtml(ListDateText(r.Field("date"))) + "</td>\r\n";
        p += "<td class=\"text\">" + Two(ToInt(r.Field("start_hour"))) + ":" +
             Two(ToInt(r.Field("start_minute"))) + "-" + Two(ToInt(r.Field("end_hour"))) + ":" +
             Two(ToInt(r.Field("end_minute"))) + "</td>\r\n";
        p += "<td class=\"text\">" + NameAt(MediumNames(), Position(MediumCodes(), r.Field("disc"))) +
             "</td>\r\n";
        p += "<td class=\"text\">" + NameAt(RateNames(), Position(RateCodes(), r.Field("vrate"))) +
             "</td>\r\n";
        p += "<td class=\"text\">" + NameAt(AudioNames(0), Position(AudioCodes(), r.Field("amode"))) +
             "</td>\r\n";
        p += "</tr>\r\n";
    }
    // The empty slot that ends the list.
    p += rowStart(list.size());
    p += "<td valign=\"middle\" width=\"20\"><img src=\"/img/parts/check_off.gif\"></td>\r\n";
    p += td + " valign=\"middle\" class=\"text\">" + (ex5 ? "<A" : "<a") + " href=\"/program/" +
         page + "/b_proginfo.htm?" + Decimal(static_cast<int>(list.size())) + "\">---" +
         (ex5 ? "</A></TD>" : "</a></td>") + "\r\n";
    if (encoders) p += "<td valign=\"middle\" width=\"20\"></td>\r\n";
    p += td + " valign=\"middle\" class=\"text\">---</td>\r\n";
    for (int i = 0; i < 5; ++i) p += "<td class=\"text\">---</td>\r\n";
    p += "</tr>\r\n</table>\r\n</body>\r\n</html>\r\n";
    return p;
}

SjisString RecorderSim::DetailPageLocked(const RecorderReservation* r) const {
    auto field = [r](std::string_view key, const SjisString& fallback) {
        return r && r->HasField(key) ? r->Field(key) : fallback;
    };
    const SjisString firstFolder = state_.Folders.empty() ? J("ルート") : state_.Folders[0].Value;
    SjisString p =
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=Shift_JIS\">\r\n<title>" +
        J("予約内容") + "</title>\r\n";

    if (family_ == RecorderFamily::Script) {
        const int medium = OptionPosition(state_.Media, field("broadcast", ""), 0);
        const int k = ToInt(field("channel_list", "0"));
        auto var = [&p](std::string_view prefix, const SjisString& value) {
            p += SjisString(prefix) + value + ";\r\n";
        };
        p += "<script language=\"JavaScript\">\r\n<!--\r\n";
        p += "var folder_current = \"" + Js(field("folder", firstFolder)) + "\";\r\n";
        const SjisString genre = field("genre", "0");
        var("var genre_current = ", Decimal(OptionPosition(state_.Genres, genre, ToInt(genre))));
        var("var bcmedia_current = ", Decimal(medium));
        const char* const current[] = {
            "var uva_ch_current = ", "var uvd_ch_current = ", "var bsd_ch_current = ",
            "var csd_ch_current = ", "var l1_ch_current  = ", "var l2_ch_current  = ",
            "var l3_ch_current  = "};
        for (int m = 0; m < 7; ++m) var(current[m], Decimal(m == medium ? k : 0));
        var("var vrate_current = ", Decimal(Position(ScriptRateCodes(), field("vrate", "1"))));
        var("var amode_current = ", Decimal(Position(AudioCodes(), field("amode", "1"))));
        var("var dvdr_current = ", Decimal(Position(DvdrCodes(), field("dvdr", "1"))));
        var("var aspect_current = ", Decimal(Position(AspectCodes(), field("aspect", "1"))));
        var("var mvchapter_current = ", "0");
        var("var lvoice_current = ", Decimal(Position(LineAudioCodes(), field("lVoice", "1"))));
        var("var dvdchapter_current = ", "0");
        p += "var title_detail = \"" + Js(field("detail", "")) + "\";\r\n";
        var("var encoder           = ", Decimal(ToInt(field("enc_type", "0"))));
        std::vector<SjisString> priorities(state_.Priorities.begin(), state_.Priorities.end());
        var("var rec_priority_current = ",
            Decimal(Position(priorities, field("rec_priority", priorities[0]))));
        var("var auto_del_current = ", Decimal(ToInt(field("auto_delete", "0"))));
        var("var t_link_current  = ", Decimal(ToInt(field("title_link", "0"))));
        var("var sport_current  = ", Decimal(ToInt(field("sport_ext", "0"))));

        ArrayPair(p, "bcmedia", state_.Media);
        for (size_t i = 0; i < state_.ChannelLists.size(); ++i)
            ArrayPair(p, SjisString(kListNames[i]) + "_ch", state_.ChannelLists[i]);
        p += "var rec_priority_text    = new Array(" + TextArray(PriorityNames()) + ");\r\n";
        p += "var rec_priority_value   = new Array(" + ValueArray(priorities) + ");\r\n";
        std::vector<SjisString> values, texts;
        for (const RecorderOption& o : state_.Folders) {
            values.push_back(o.Value);
            texts.push_back(o.Text);
        }
        p += "var hdd_folder_text    = new Array(" + ValueArray(texts) + ");\r\n";
        p += "var hdd_folder_value   = new Array(" + ValueArray(values) + ");\r\n";
        values.clear();
        texts.clear();
        for (const RecorderOption& o : state_.Genres) {
            values.push_back(o.Value);
            texts.push_back(o.Text);
        }
        p += "var genre_text    = new Array(" + ValueArray(texts) + ");\r\n";
        p += "var genre_value   = new Array(" + ValueArray(values) + ");\r\n";
        p += "//-->\r\n</script>\r\n</head>\r\n<body>\r\n<form name=\"f\" method=\"post\" "
             "action=\"/program/" +
             Decimal(state_.PageNo) + "/entry.htm\"></form>\r\n</body>\r\n</html>\r\n";
        return p;
    }

    const int version = model_.NetNaviVer;
    const bool second = model_.NetNaviSelectStyle != 0;
    const SjisString folder = field("folder", firstFolder);
    p += "<script language=\"JavaScript\">\r\n<!--\r\nfunction setFolder(code){\r\nif "
         "(code==\"0\"){\r\n";
    for (size_t i = 0; i < state_.Folders.size(); ++i) {
        const SjisString option = "document.f.folder.options[" + Decimal(static_cast<int>(i)) + "]";
        p += option + ".text=\"" + Js(state_.Folders[i].Text) + "\";" + option + ".value=\"" +
             Js(state_.Folders[i].Value) + "\";\r\n";
    }
    p += "}\r\nif (code==\"1\"){\r\ndocument.f.folder.options[0].text=\"" + Js(firstFolder) +
         "\";document.f.folder.options[0].value=\"" + Js(firstFolder) + "\";\r\n}\r\n}\r\n";
    p += "function onLoadFolder(){\r\nfor (i = 0; i < document.f.folder.length; i++){\r\n"
         "if (document.f.folder.options[i].value==\"" +
         Js(folder) +
         "\") document.f.folder.selectedIndex = i;\r\n}\r\n}\r\n//-->\r\n</script>\r\n";
    p += "</head>\r\n<body onLoad=\"onLoadFolder()\">\r\n<form name=\"f\" method=\"post\" "
         "action=\"/program/" +
         Decimal(state_.PageNo) + "/entry.htm\">\r\n<p>\r\n";

    const SjisString genre = field("genre", state_.Genres.empty() ? "" : state_.Genres[0].Value);
    p += version >= 2 ? "<select name=genre>\r\n" : "<select name=\"genre\">\r\n";
    for (const RecorderOption& o : state_.Genres)
        p += "<option value=\"" + EscapeHtml(o.Value) + "\"" +
             (o.Value == genre ? " selected" : "") + ">" + EscapeHtml(o.Text) + "</option>\r\n";
    p += "</select>\r\n";

    const SjisString channel =
        field("channel", state_.Channels.empty() ? "" : state_.Channels[0].Value);
    p += version >= 2 ? "<select name=channel>\r\n" : "<select name=\"channel\">\r\n";
    for (const RecorderOption& o : state_.Channels) {
        const SjisString value =
            version >= 2 ? EscapeHtml(o.Value) : "\"" + EscapeHtml(o.Value) + "\"";
        p += "<option value=" + value + (o.Value == channel ? " selected" : "") + ">" +
             EscapeHtml(o.Text) + "</option>\r\n";
    }
    p += "</select>\r\n";

    // The second selection style writes some selects with capitals and unquoted values.
    p += SelectElement({"dvdr", version < 2 && !second, false}, DvdrCodes(), DvdrNames(),
                       field("dvdr", DvdrCodes()[0]));
    p += SelectElement({"aspect", !second, false}, AspectCodes(), AspectNames(),
                       field("aspect", AspectCodes()[0]));
    p += SelectElement({"bAudioAutoChapter", true, second}, AudioChapterCodes(),
                       AudioChapterNames(), field("bAudioAutoChapter", AudioChapterCodes()[0]));
    p += SelectElement({"lVoice", true, second}, LineAudioCodes(), LineAudioNames(),
                       field("lVoice", LineAudioCodes()[0]));
    p += SelectElement({"bDvdAutoChapter", true, second}, DvdChapterCodes(), DvdChapterNames(),
                       field("bDvdAutoChapter", DvdChapterCodes()[0]));
    p += "</p>\r\n<p>\r\n";
    const SjisString detail = EscapeHtml(field("detail", ""));
    if (version == 0)
        p += "<textarea name=\"detail\" rows=\"3\" cols=\"40\">" + detail + "</textarea></p>\r\n";
    else
        p += "<textarea name=detail rows=3 cols=40><SCRIPT language=\"JavaScript\">"
             "document.write(\"\");</SCRIPT>\r\n" +
             detail + "</textarea></p>\r\n";
    p += "<input type=\"submit\" value=\"" + J("登録") + "\">\r\n</form>\r\n</body>\r\n</html>\r\n";
    return p;
}
