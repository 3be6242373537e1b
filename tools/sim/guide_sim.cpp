#include "sim/guide_sim.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "base/sjis_text.h"
#include "sim/sim_text.h"
#include "records/channel_table.h"

namespace {

constexpr int kDayStart = 4 * 60;  // a guide day starts at 04:00
constexpr long long kDay = 24 * 60;

// ---- time as minutes since 1970-01-01 00:00 ----

long long Minutes(const DateTime& v) { return v.DayNumber() * kDay + v.Hour * 60 + v.Minute; }

long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

DateTime FromMinutes(long long m) {
    long long day = FloorDiv(m, kDay);
    DateTime v = DateTime::FromDayNumber(day);
    long long rest = m - day * kDay;
    v.Hour = static_cast<int>(rest / 60);
    v.Minute = static_cast<int>(rest % 60);
    v.Second = 0;
    return v;
}

// The guide day (as a day number) that minute `m` lies in.
long long GuideDayOf(long long m) { return FloorDiv(m - kDayStart, kDay); }

SjisString Two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

SjisString Clock(const DateTime& v) { return Two(v.Hour) + ":" + Two(v.Minute); }

// ---- deterministic randomness ----

std::uint64_t Fnv(std::string_view text, std::uint64_t h = 1469598103934665603ULL) {
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

Rng RngFor(std::uint32_t seed, std::string_view key, long long day, std::string_view salt) {
    std::uint64_t h = Fnv(key, Fnv(salt, 0xCBF29CE484222325ULL ^ seed));
    h = Fnv(std::to_string(day), h);
    return Rng(h);
}

// ---- what programmes are made of ----

struct GenreDef {
    const char* Genre;
    const char* Sub;
    std::vector<const char*> Titles;
};

const std::vector<GenreDef>& Genres() {
    static const std::vector<GenreDef> genres{
        {"ニュース", "報道", {"ニュース", "ニュースQ&A", "朝のニュース", "ニュース・天気予報"}},
        {"ドラマ",
         "国内ドラマ",
         {"連続ドラマ「春の坂道」", "土曜ドラマ「港の灯」", "時代劇「風の剣」"}},
        {"映画", "洋画", {"映画「遠い海」", "映画「赤い砂漠」", "名画座「夜明けの街」"}},
        {"音楽", "ポップス", {"歌謡ショー", "音楽の広場", "ライブ特選"}},
        {"アニメ・キッズ", "アニメ", {"アニメ「星の子」", "アニメ「ロボ太郎」", "こども劇場"}},
        {"スポーツ", "サッカー", {"サッカー中継", "スポーツ情報", "大相撲ダイジェスト"}},
        {"ドキュメンタリ", "社会", {"ドキュメント日本", "世界の車窓", "自然紀行"}},
        {"バラエティー", "お笑い", {"バラエティー笑劇場", "クイズ天国", "旅の達人"}},
        {"趣味", "料理", {"料理の時間", "園芸入門", "囲碁の時間"}},
        {"劇場", "演劇", {"劇場中継", "古典芸能鑑賞"}},
        {"その他", "ショッピング", {"通販ショッピング", "お知らせ"}},
    };
    return genres;
}

const std::vector<const char*>& CommentLines() {
    static const std::vector<const char*> lines{
        "話題のニュースを詳しく伝える。",
        "出演：山田太郎、鈴木花子",
        "今日のテーマは「春の旅」。",
        "ゲストを迎えてお届けする。",
        "見どころ満載の９０分。",
        "字幕放送あり。",
        "司会：田中一郎",
        "全国各地から生中継。",
    };
    return lines;
}

// Durations of the programmes that fill the gaps between the fixed ones.
constexpr int kDurations[] = {15, 30, 30, 45, 60, 60, 90, 120};

bool IsCs(GuideSimStyle style) { return style != GuideSimStyle::Terrestrial; }

struct Slot {
    long long Start;
    long long Stop;
    GuideSimProgramme Programme;
};

GuideSimProgramme Plain(const GuideSimStation& station, Rng& rng) {
    const GenreDef& g = Genres()[static_cast<size_t>(rng.Below(static_cast<int>(Genres().size())))];
    GuideSimProgramme p;
    p.Station = station;
    p.Genre = J(g.Genre);
    p.SubGenre = J(g.Sub);
    p.Title = J(g.Titles[static_cast<size_t>(rng.Below(static_cast<int>(g.Titles.size())))]);
    p.BaseTitle = p.Title;
    const auto& lines = CommentLines();
    int count = rng.Below(3);  // 0, 1 or 2 lines
    for (int i = 0; i < count; ++i) {
        if (i) p.Comment += "\r\n";
        p.Comment += J(lines[static_cast<size_t>(rng.Below(static_cast<int>(lines.size())))]);
    }
    if (!IsCs(station.Style)) {
        if (rng.Below(2) == 0) p.Icons |= 1u << 4;  // stereo
        for (int mark = 1; mark <= 11; ++mark)
            if (mark != 4 && rng.Below(8) == 0) p.Icons |= static_cast<std::uint16_t>(1u << mark);
    }
    return p;
}

// Fills [from, to) with programmes of random lengths.
void Fill(std::vector<Slot>& out, const GuideSimStation& station, Rng& rng, long long from,
          long long to) {
    while (from < to) {
        long long d = kDurations[rng.Below(static_cast<int>(std::size(kDurations)))];
        if (to - from - d < 15) d = to - from;
        out.push_back({from, from + d, Plain(station, rng)});
        from += d;
    }
}

SjisString Replace(SjisString text, std::string_view from, std::string_view to) {
    for (size_t p = text.find(from); p != SjisString::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

const char* const kIconFiles[] = {nullptr,      "new.gif", "end.gif",     "re.gif",
                                  "stereo.gif", "2e.gif",  "tajyu.gif",   "moji.gif",
                                  "hv.gif",     "n.gif",   "fukikae.gif", "w.gif"};

// ---- requests ----

std::vector<std::pair<std::string, std::string>> ParseForm(std::string_view data) {
    std::vector<std::pair<std::string, std::string>> fields;
    while (!data.empty()) {
        size_t amp = data.find('&');
        std::string_view item = data.substr(0, amp);
        data = amp == std::string_view::npos ? std::string_view{} : data.substr(amp + 1);
        if (item.empty()) continue;
        size_t eq = item.find('=');
        fields.emplace_back(std::string(item.substr(0, eq)),
                            eq == std::string_view::npos ? "" : std::string(item.substr(eq + 1)));
    }
    return fields;
}

std::string Field(const std::vector<std::pair<std::string, std::string>>& fields,
                  std::string_view name) {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return {};
}

bool Digits(std::string_view text, size_t count, int& value) {
    if (text.size() != count) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool Number(std::string_view text, int& value) {
    return !text.empty() && text.size() <= 6 && Digits(text, text.size(), value);
}

// "M-D-YYYY".
bool ParseSheetDate(std::string_view text, DateTime& day) {
    size_t a = text.find('-');
    size_t b = a == std::string_view::npos ? a : text.find('-', a + 1);
    int m = 0, d = 0, y = 0;
    if (b == std::string_view::npos || !Number(text.substr(0, a), m) ||
        !Number(text.substr(a + 1, b - a - 1), d) || !Digits(text.substr(b + 1), 4, y))
        return false;
    day = DateTime{y, m, d, 4, 0, 0};
    return day.IsValid();
}

HttpResponse MakePage(SjisString body, bool euc) {
    return {200,
            {{"Content-Type", euc ? "text/html; charset=EUC-JP" : "text/html; charset=Shift_JIS"}},
            euc ? SjisToEuc(body) : std::move(body)};
}

SjisString ErrorPage() {
    return J(
        "<html><head><title>エラー</title></head><body>指定が正しくありません。</body></html>\r\n");
}

GuideSimStation Station(const char* code, int number, const char* name, const char* key,
                        GuideSimStyle style = GuideSimStyle::Terrestrial, bool extension = false) {
    return {code, number, J(name), key, style, extension};
}

}  // namespace

// ---- layout ----

GuideSimLayout GuideSimLayout::Standard() {
    using S = GuideSimStyle;
    GuideSimLayout l;
    GuideSimStation bs1 = Station("0003", 7, "ＮＨＫ ＢＳ１", "bs1");
    GuideSimStation bs2 = Station("0014", 11, "ＮＨＫ ＢＳ２", "bs2");
    GuideSimStation wowow = Station("0017", 5, "ＷＯＷＯＷ", "wowow");
    l.Areas.push_back(
        {"0013",
         J("東京"),
         {{Station("0001", 1, "ＮＨＫ総合・東京", "tokyo1", S::Terrestrial, true),
           Station("0002", 3, "ＮＨＫ教育・東京", "tokyo3"),
           Station("0004", 4, "日本テレビ", "tokyo4"), Station("0006", 6, "ＴＢＳ", "tokyo6"),
           Station("0008", 8, "フジテレビ", "tokyo8")},
          {Station("0010", 10, "テレビ朝日", "tokyo10", S::Terrestrial, true),
           Station("0012", 12, "テレビ東京", "tokyo12"), Station("0020", 9, "東京ＭＸ", "tokyo9"),
           bs1, bs2, wowow}}});
    l.Areas.push_back(
        {"0027",
         J("大阪"),
         {{Station("0102", 2, "ＮＨＫ総合・大阪", "osaka2", S::Terrestrial, true),
           Station("0103", 12, "ＮＨＫ教育・大阪", "osaka12"),
           Station("0104", 4, "毎日放送", "osaka4"), Station("0106", 6, "朝日放送", "osaka6"),
           Station("0108", 8, "関西テレビ", "osaka8")},
          {Station("0110", 10, "読売テレビ", "osaka10", S::Terrestrial, true),
           Station("0119", 19, "テレビ大阪", "osaka19"), bs1, bs2, wowow}}});
    l.Areas.push_back(
        {"0023",
         J("愛知"),
         {{Station("0201", 3, "ＮＨＫ総合・名古屋", "nagoya3", S::Terrestrial, true),
           Station("0205", 5, "ＣＢＣ", "nagoya5"), Station("0206", 1, "東海テレビ", "nagoya1"),
           Station("0210", 11, "名古屋テレビ", "nagoya11"),
           Station("0204", 35, "中京テレビ", "nagoya35")}}});
    l.Areas.push_back(
        {"3001",
         {},
         {{Station("3101", 101, "ＮＨＫ ＢＳ１デジタル", "bsd101", S::Terrestrial, true),
           Station("3103", 103, "ＮＨＫ ＢＳハイビジョン", "bsd103"),
           Station("3141", 141, "ＢＳ日テレ", "bsd141"), Station("3151", 151, "ＢＳ朝日", "bsd151"),
           Station("3181", 181, "ＢＳフジ", "bsd181")}}});

    l.CsAnalog = {
        {J("　映画　"),
         {Station("1300", 300, "シネマ・ワン", "csa300", S::CsAnalog),
          Station("1301", 301, "シネマ・ツー", "csa301", S::CsAnalog)}},
        {J("スポーツ"),
         {Station("1330", 330, "スポーツＡ", "csa330", S::CsAnalog),
          Station("1331", 331, "スポーツＢ", "csa331", S::CsAnalog)}},
        {J("アニメ"), {Station("1350", 350, "アニメ・プラス", "csa350", S::CsAnalog)}},
        {J("ニュース"), {Station("1360", 360, "ニュース２４", "csa360", S::CsAnalog)}},
    };
    l.CsDigital = {
        {J("　映画　"),
         {Station("2800", 800, "シネマ１１０", "csd800", S::CsDigital),
          Station("2801", 801, "名画座１１０", "csd801", S::CsDigital)}},
        {J("ドラマ"), {Station("2810", 810, "ドラマ１１０", "csd810", S::CsDigital)}},
        {J("アニメ"), {Station("2820", 820, "アニメ１１０", "csd820", S::CsDigital)}},
        {J("音楽"), {Station("2830", 830, "音楽１１０", "csd830", S::CsDigital)}},
    };
    // SKY PerfecTV and SKY PerfecTV 110 as the grid lists them.
    GuideSimArea sp{"1000", {}, {{}}};
    for (const auto& genre : l.CsAnalog)
        for (const auto& c : genre.Channels) sp.Pages[0].push_back(c);
    GuideSimArea sp110{"3003", {}, {{}}};
    for (const auto& genre : l.CsDigital)
        for (const auto& c : genre.Channels) sp110.Pages[0].push_back(c);
    l.Areas.push_back(std::move(sp));
    l.Areas.push_back(std::move(sp110));
    return l;
}

const GuideSimArea* GuideSimLayout::FindArea(std::string_view code) const {
    for (const auto& area : Areas)
        if (area.Code == code) return &area;
    return nullptr;
}

// ---- the engine ----

GuideSim::GuideSim(GuideSimOptions options) : options_(std::move(options)) {}

GuideSim::~GuideSim() { Stop(); }

void GuideSim::Start(std::uint16_t port) {
    Stop();
    if (port == 0) port = port_;
    server_ =
        std::make_unique<HttpServer>([this](const HttpRequest& r) { return Handle(r); }, port);
    port_ = server_->Port();
    SetDropConnections(drop_);
}

void GuideSim::Stop() {
    if (server_) server_->Stop();
    server_.reset();
}

std::string GuideSim::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

TGuideSiteAddresses GuideSim::Sites() const {
    TGuideSiteAddresses sites;
    sites.TvGuide = BaseUrl() + std::string(kTvPrefix);
    sites.CsAnalog = BaseUrl() + std::string(kCsAnalogPrefix);
    sites.CsDigital = BaseUrl() + std::string(kCsDigitalPrefix);
    return sites;
}

void GuideSim::SetDropConnections(bool on) {
    drop_ = on;
    if (server_) server_->SetOptions({.DropConnection = on});
}

bool GuideSim::Serves(const DateTime& day) const {
    if (options_.Days <= 0) return true;
    long long d = day.DayNumber();
    long long today = options_.Today.DayNumber();
    return d >= today - 1 && d < today + options_.Days;
}

std::vector<GuideSimProgramme> GuideSim::StationDay(const GuideSimStation& station,
                                                    const DateTime& day) const {
    const std::uint32_t seed = options_.Seed;
    const long long d = day.DayNumber();
    const long long base = d * kDay;
    // Each guide day begins at 04:00 or 04:30, so some nights a programme runs past 04:00.
    auto offset = [&](long long dayNo) {
        return RngFor(seed, station.Key, dayNo, "offset").Below(2) * 30;
    };
    const long long begin = base + kDayStart + offset(d);
    const long long end = base + kDay + kDayStart + offset(d + 1);
    Rng rng = RngFor(seed, station.Key, d, "day");
    const bool cs = IsCs(station.Style);

    // Fixed programmes, in time order; random ones fill the gaps.
    std::vector<Slot> fixed;
    auto at = [&](int hour, int minute) { return base + hour * 60 + minute; };
    if (cs) {
        GuideSimProgramme free = Plain(station, rng);
        free.BaseTitle = free.Title;
        free.Title = J("無料≫") + free.Title;
        free.Free = true;
        fixed.push_back({at(12, 0), at(13, 0), free});

        GuideSimProgramme numbered = Plain(station, rng);
        int n = static_cast<int>(d % 9) + 1;
        numbered.BaseTitle = J("名作劇場");
        numbered.Title = numbered.BaseTitle + "(" + std::to_string(n) + ")";
        numbered.Comment = J("第") + std::to_string(n) + J("話の物語。");
        numbered.Episodes = {n};
        fixed.push_back({at(15, 0), at(15, 30), numbered});

        GuideSimProgramme series = Plain(station, rng);
        static const std::vector<const char*> bases{"特集", "ドラマ特選", "アニメ劇場"};
        series.BaseTitle = J(bases[static_cast<size_t>(rng.Below(3))]);
        int first = d % 2 == 0 ? 1 : 3;
        series.Episodes = {first, first + 1};
        series.EpisodeTotal = 4;
        series.Title = series.BaseTitle + J("＃") + std::to_string(first) + J("＃") +
                       std::to_string(first + 1);
        series.EpisodeLines = {"#" + std::to_string(first) + J(" 旅立ちの朝"),
                               "#" + std::to_string(first + 1) + J(" 嵐の夜")};
        series.CommentRest = d % 3 == 0 ? J("二話連続放送。／全4話") : J("二話連続放送。【全4話】");
        series.Comment =
            series.EpisodeLines[0] + "\r\n" + series.EpisodeLines[1] + "\r\n" + series.CommentRest;
        fixed.push_back({at(20, 0), at(21, 0), series});
    } else if (station.Extension) {
        GuideSimProgramme sports = Plain(station, rng);
        sports.Genre = J("スポーツ");
        sports.SubGenre = J("野球");
        sports.Title = sports.BaseTitle = J("プロ野球中継「東京×大阪」");
        sports.Comment = J("※試合延長の場合、以降の番組は繰り下げて放送。");
        sports.Extension = true;
        fixed.push_back({at(18, 0), at(21, 0), sports});
    }
    int late = rng.Below(3) * 10;
    GuideSimProgramme night = Plain(station, rng);
    night.Genre = J("バラエティー");
    night.SubGenre = J("お笑い");
    night.Title = night.BaseTitle = J("深夜劇場");
    fixed.push_back({at(23, 30 + late), at(24, 30 + late), night});
    GuideSimProgramme tail = Plain(station, rng);
    if (cs) {
        tail.Title = tail.BaseTitle = J("休止");
        tail.Comment.clear();
        tail.OffAir = true;
    } else {
        tail.Genre = J("その他");
        tail.SubGenre = J("ショッピング");
        tail.Title = tail.BaseTitle = J("テレビショッピング");
    }
    fixed.push_back({at(27, 30), end, tail});

    std::vector<Slot> slots;
    long long from = begin;
    for (Slot& f : fixed) {
        Fill(slots, station, rng, from, f.Start);
        slots.push_back(f);
        from = f.Stop;
    }

    std::vector<GuideSimProgramme> out;
    for (Slot& s : slots) {
        s.Programme.Start = FromMinutes(s.Start);
        s.Programme.Stop = FromMinutes(s.Stop);
        if (s.Programme.Comment.find(J("延長")) != SjisString::npos) s.Programme.Extension = true;
        out.push_back(std::move(s.Programme));
    }
    return out;
}

std::vector<GuideSimProgramme> GuideSim::Window(const GuideSimStation& station, long long from,
                                                long long to) const {
    std::vector<GuideSimProgramme> out;
    for (long long d = GuideDayOf(from) - 1; d <= GuideDayOf(to); ++d) {
        for (GuideSimProgramme& p : StationDay(station, DateTime::FromDayNumber(d))) {
            if (Minutes(p.Stop) > from && Minutes(p.Start) < to) out.push_back(std::move(p));
        }
    }
    return out;
}

std::vector<GuideSimProgramme> GuideSim::GridProgrammes(std::string_view area, int page,
                                                        const DateTime& slot) const {
    const GuideSimArea* a = options_.Layout.FindArea(area);
    if (!a || page < 1 || page > static_cast<int>(a->Pages.size())) return {};
    long long from = Minutes(slot);
    if (!Serves(FromMinutes(GuideDayOf(from) * kDay))) return {};
    struct Entry {
        GuideSimProgramme Programme;
        size_t Column;
    };
    std::vector<Entry> entries;
    const auto& stations = a->Pages[static_cast<size_t>(page - 1)];
    for (size_t c = 0; c < stations.size(); ++c)
        for (GuideSimProgramme& p : Window(stations[c], from, from + 6 * 60))
            entries.push_back({std::move(p), c});
    // Row by row, as a grid is written: by start, then by column.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        long long a1 = Minutes(x.Programme.Start), b1 = Minutes(y.Programme.Start);
        return a1 != b1 ? a1 < b1 : x.Column < y.Column;
    });
    std::vector<GuideSimProgramme> out;
    for (Entry& e : entries) out.push_back(std::move(e.Programme));
    return out;
}

std::vector<GuideSimProgramme> GuideSim::CsAnalogProgrammes(int channelNo,
                                                            const DateTime& day) const {
    const GuideSimStation* s = FindCsAnalog(channelNo);
    if (!s || !Serves(day)) return {};
    long long from = day.DayNumber() * kDay + kDayStart;
    return Window(*s, from, from + kDay);
}

std::vector<GuideSimProgramme> GuideSim::CsDigitalProgrammes(int channelNo,
                                                             const DateTime& day) const {
    const GuideSimStation* s = FindCsDigital(channelNo);
    if (!s || !Serves(day)) return {};
    long long from = day.DayNumber() * kDay + kDayStart;
    return Window(*s, from, from + kDay);
}

const GuideSimStation* GuideSim::FindCsAnalog(int channelNo) const {
    for (const auto& g : options_.Layout.CsAnalog)
        for (const auto& c : g.Channels)
            if (c.Number == channelNo) return &c;
    return nullptr;
}

const GuideSimStation* GuideSim::FindCsDigital(int channelNo) const {
    for (const auto& g : options_.Layout.CsDigital)
        for (const auto& c : g.Channels)
            if (c.Number == channelNo) return &c;
    return nullptr;
}

// ---- pages ----

SjisString GuideSim::GridPage(std::string_view area, int page, const DateTime& slot) const {
    const GuideSimArea* a = options_.Layout.FindArea(area);
    SjisString html = J("<HTML>\r\n<HEAD><TITLE>ON TV JAPAN 番組表</TITLE></HEAD>\r\n<BODY>\r\n");
    html += J("<TABLE class=\"menu\"><TR><TD class=\"menu\">エリア：") +
            (a ? a->Name : SjisString()) + " " + Two(slot.Month) + "/" + Two(slot.Day) + " " +
            Clock(slot) + "</TD></TR></TABLE>\r\n";
    html += J("<!--####################番組表/ここから####################-->\r\n");
    html += "<TABLE class=\"grid\">\r\n<TR><TD class=\"corner\">&nbsp;</TD>";
    if (a && page >= 1 && page <= static_cast<int>(a->Pages.size())) {
        for (const GuideSimStation& s : a->Pages[static_cast<size_t>(page - 1)]) {
            html += "<TD class=\"station\"><a href=\"station.php?ch=" + s.Code + "\" title=\"" +
                    EscapeHtml(s.Name) + "\"><b>" + EscapeHtml(s.Name) +
                    "</b></a><br><span style=\"color:#FFFFFF;\">" + std::to_string(s.Number) +
                    "ch</span></TD>";
        }
    }
    html += "</TR>\r\n";
    int hour = -1;
    for (const GuideSimProgramme& p : GridProgrammes(area, page, slot)) {
        if (p.Start.Hour != hour) {
            hour = p.Start.Hour;
            html += "<TR><TD class=\"hour\">" + std::to_string(hour) + "</TD></TR>\r\n";
        }
        char hsid[32];
        std::snprintf(hsid, sizeof hsid, "%04d%02d%02d%02d%02d", p.Start.Year, p.Start.Month,
                      p.Start.Day, p.Start.Hour, p.Start.Minute);
        SjisString genre = p.Genre + (p.SubGenre.empty() ? "" : "/" + p.SubGenre);
        html += "<TR><TD class=\"pg\" valign=\"top\"><a title=\"" + Clock(p.Start) + "-" +
                Clock(p.Stop) + " " + genre + "\" href=\"detail.php?hsid=" + hsid + p.Station.Code +
                "001\">" + EscapeHtml(p.Title) + "</a><br><span class=\"style_corner\">" +
                EscapeHtml(p.Comment) + "</span>";
        for (int mark = 1; mark <= 11; ++mark)
            if (p.Icons & (1u << mark))
                html += std::string("<img src=\"/img/") + kIconFiles[mark] + "\">";
        html += "</TD></TR>\r\n";
    }
    html += "</TABLE>\r\n";
    html += J("<!--#########番組表/ここまで##########-->\r\n");
    html +=
        "<TABLE class=\"foot\"><TR><TD class=\"foot\">(C) ON TV JAPAN emulator</TD></TR>"
        "</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
    return html;
}

SjisString GuideSim::AreaPage() const {
    SjisString html = J("<html><head><title>地域の選択</title></head><body>\r\n");
    html += J("<div class=\"ad\">広告</div><!-- ad banner ends -->\r\n<table>\r\n");
    for (const GuideSimArea& a : options_.Layout.Areas) {
        if (a.Name.empty() || a.Code.size() != 4) continue;
        html += "<tr><td><A href=\"javascript:sendUrl(0,'" + a.Code.substr(1) + "')\">" +
                EscapeHtml(a.Name) + "</A></td></tr>\r\n";
    }
    html += "</table>\r\n</body></html>\r\n";
    return html;
}

SjisString GuideSim::CsAnalogSheet(int channelNo, const DateTime& day) const {
    SjisString html = J("<html><head><title>番組表</title></head><body>\r\n");
    html += "<table class=\"sheet\">\r\n<tr><th>" + J("時間") + "</th><th>" + J("番組名") +
            "</th><th>" + J("内容") + "</th></tr>\r\n";
    for (const GuideSimProgramme& p : CsAnalogProgrammes(channelNo, day)) {
        html += "<tr><td align=\"left\"><span class=\"time\">" + Clock(p.Start) + "-" +
                Clock(p.Stop) + "</span></td>\r\n<td><div align=\"left\"><span class=\"title\">" +
                EscapeHtml(p.Title) +
                "</span></div></td>\r\n<td align=\"left\"><span class=\"text\">" +
                Replace(EscapeHtml(p.Comment), "\r\n", "<br>") + "</span></td></tr>\r\n";
    }
    html += "</table>\r\n<p class=\"foot\">" +
            J("このホームページ内の番組情報の無断転載を禁じます。") + "</p>\r\n</body></html>\r\n";
    return html;
}

SjisString GuideSim::CsAnalogChannelPage() const {
    SjisString html = J("<html><head><title>チャンネル一覧</title></head><body>\r\n");
    for (const GuideSimCsGenre& g : options_.Layout.CsAnalog) {
        html += J("<!--チャンネルジャンル--><span class=\"genre\">") + EscapeHtml(g.Name) +
                "</span>\r\n<table>\r\n";
        for (const GuideSimStation& c : g.Channels) {
            std::string link = "<a href=\"channel/" + std::to_string(c.Number) + ".html\">";
            html += "<tr><td><span class=\"no\">" + link + "Ch." + std::to_string(c.Number) +
                    "</a></span></td><td><span class=\"name\">" + link + EscapeHtml(c.Name) +
                    "</a></span></td></tr>\r\n";
        }
        html += "</table>\r\n";
    }
    html += "</body></html>\r\n";
    return html;
}

SjisString GuideSim::CsDigitalSheet(int channelNo, const DateTime& day) const {
    SjisString html = J("<html><head><title>番組表</title></head><body>\r\n");
    html += "<!--program sheet table starts here -->\r\n<table class=\"sheet\">\r\n";
    html += J("<tr><td class=\"head\" colspan=\"3\">チャンネル") + std::to_string(channelNo) + " " +
            Two(day.Month) + "/" + Two(day.Day) + "</td></tr>\r\n";
    int row = 0;
    for (const GuideSimProgramme& p : CsDigitalProgrammes(channelNo, day)) {
        html += "<tr><td class=\"time\"><span class=\"hours\">" + Clock(p.Start) + "-" +
                Clock(p.Stop) + "</span></td><td class=\"title\"><span class=\"basetxt\">" +
                EscapeHtml(p.Title) + "</span></td><td class=\"text\"><span class=\"basetxt\">" +
                Replace(EscapeHtml(p.Comment), "\r\n", row % 2 ? "<BR>" : "<br>") +
                "</span></td></tr>\r\n";
        if (++row == 3)  // a spacer row: a time cell without a time
            html +=
                "<tr><td class=\"sp\">&nbsp;</td><td class=\"sp\"></td><td "
                "class=\"sp\"></td></tr>\r\n";
    }
    html += "</table>\r\n<!--program sheet table ends here -->\r\n</body></html>\r\n";
    return html;
}

SjisString GuideSim::CsDigitalChannelPage() const {
    SjisString html = J("<html><head><title>チャンネル一覧</title></head><body>\r\n");
    html += "<!--movie table starts here -->\r\n<table>\r\n";
    for (const GuideSimCsGenre& g : options_.Layout.CsDigital) {
        html += "<tr><td colspan=\"2\"><img src=\"genre.gif\" alt=\"" + EscapeHtml(g.Name) +
                "\"></td></tr>\r\n";
        for (const GuideSimStation& c : g.Channels) {
            std::string link = "<a href=\"ch" + std::to_string(c.Number) + ".html\">";
            html += "<tr><td class=\"no\">" + link + std::to_string(c.Number) +
                    "</a></td><td class=\"name\">" + link + EscapeHtml(c.Name) +
                    "</a></td></tr>\r\n";
        }
    }
    html += "</table>\r\n<!--promotion table ends here -->\r\n</body></html>\r\n";
    return html;
}

HttpResponse GuideSim::Handle(const HttpRequest& request) const {
    std::string_view path = request.Path;
    for (std::string_view prefix : {kCsDigitalPrefix, kCsAnalogPrefix, kTvPrefix}) {
        if (path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix &&
            path[prefix.size()] == '/') {
            path.remove_prefix(prefix.size());
            break;
        }
    }
    auto fields = ParseForm(request.Query.empty() ? request.Body : request.Query);

    HttpResponse response;
    if (path == "/program/gridNormal.php") {
        int y = 0, m = 0, d = 0, hm = 0, page = 0;
        std::string date = Field(fields, "s_hiduke");
        std::string time = Field(fields, "s_jikan");
        DateTime slot;
        bool ok = Digits(date, 8, y) && Digits(time, 4, hm) && Number(Field(fields, "page"), page);
        if (ok) {
            m = y / 100 % 100;
            d = y % 100;
            y /= 10000;
            slot = DateTime{y, m, d, hm / 100, hm % 100, 0};
            ok = slot.IsValid();
        }
        response = MakePage(ok ? GridPage(Field(fields, "tikicd"), page, slot) : ErrorPage(), true);
    } else if (path == "/areachange/areaselect.php3") {
        response = MakePage(AreaPage(), true);
    } else if (path == "/prog/ProgramSheet") {
        int n = 0;
        DateTime day;
        bool ok = Number(Field(fields, "list"), n) && ParseSheetDate(Field(fields, "FROM"), day);
        response = MakePage(ok ? CsAnalogSheet(n, day) : ErrorPage(), true);
    } else if (path == "/prog/channel/") {
        response = MakePage(CsAnalogChannelPage(), true);
    } else if (path == "/prog110/ProgramSheet") {
        int n = 0;
        DateTime day;
        bool ok = Number(Field(fields, "list"), n) && ParseSheetDate(Field(fields, "FROM"), day);
        response = MakePage(ok ? CsDigitalSheet(n, day) : ErrorPage(), false);
    } else if (path == "/prog110/channel/index.html") {
        response = MakePage(CsDigitalChannelPage(), false);
    } else {
        return {404, {{"Content-Type", "text/html"}}, "<html><body>404 Not Found</body></html>"};
    }
    // Cut short on the way: the end of the page (and its end marker) never arrives.
    if (truncate_) response.Body.resize(response.Body.size() * 6 / 10);
    return response;
}

// ---- channel tables as discovery would fill them ----

void GuideSim::AddTvGuideChannels(TConfigChannelItems& channels, std::string_view area,
                                  int mode) const {
    const GuideSimArea* a = options_.Layout.FindArea(area);
    if (!a) return;
    for (size_t page = 0; page < a->Pages.size(); ++page) {
        for (const GuideSimStation& s : a->Pages[page]) {
            int code = std::stoi(s.Code);
            bool known = false;
            for (int i = 0; i < channels.Count() && !known; ++i)
                known = channels.Item(i).UseTvGuide && channels.Item(i).ChannelTv == code;
            if (known) continue;
            TConfigChannelItem& c = channels.Add();
            c.Name = s.Name;
            c.ChannelTv = code;
            c.ChannelEx = s.Number;
            c.PageNo = static_cast<int>(page);
            c.Mode = mode;
            c.AdrNo = a->Code;
            c.UseTvGuide = 1;
            c.BsAnalog = code == 3 || code == 14 || code == 17;
            c.GenreName = J("地上波・BS・CS");
            c.Visible = 1;
        }
    }
}

namespace {

// A visible channel of kind `mode` for every station of `genres`, read from the list that
// the flag `use` names.
void AddCsChannels(TConfigChannelItems& channels, const std::vector<GuideSimCsGenre>& genres,
                   int mode, unsigned char TConfigChannelItem::*use) {
    for (const GuideSimCsGenre& g : genres) {
        for (const GuideSimStation& s : g.Channels) {
            TConfigChannelItem& c = channels.Add();
            c.Name = s.Name;
            c.ChannelEx = s.Number;
            c.Mode = mode;
            c.GenreName = TrimBlanks(g.Name);
            c.*use = 1;
            c.Visible = 1;
        }
    }
}

}  // namespace

void GuideSim::AddCsAnalogChannels(TConfigChannelItems& channels) const {
    AddCsChannels(channels, options_.Layout.CsAnalog, kKindCsAnalog,
                  &TConfigChannelItem::UseCsAnalog);
}

void GuideSim::AddCsDigitalChannels(TConfigChannelItems& channels) const {
    AddCsChannels(channels, options_.Layout.CsDigital, kKindCsDigital,
                  &TConfigChannelItem::UseCsDigital);
}

// ---- EUC-JP ----

std::string SjisToEuc(std::string_view sjis) {
    std::string out;
    out.reserve(sjis.size());
    for (size_t i = 0; i < sjis.size(); ++i) {
        auto c = static_cast<unsigned char>(sjis[i]);
        if (c >= 0xA1 && c <= 0xDF) {  // half-width katakana
            out += '\x8E';
            out += static_cast<char>(c);
        } else if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF)) && i + 1 < sjis.size()) {
            auto t = static_cast<unsigned char>(sjis[++i]);
            int base = (c >= 0xE0 ? c - 0x40 : c) - 0x70;
            int j1, j2;
            if (t < 0x9F) {
                j1 = base * 2 - 1;
                j2 = t < 0x7F ? t - 0x1F : t - 0x20;
            } else {
                j1 = base * 2;
                j2 = t - 0x7E;
            }
            out += static_cast<char>(j1 | 0x80);
            out += static_cast<char>(j2 | 0x80);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
