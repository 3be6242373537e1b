/*
 * Serves a deterministic imitation of a TV listings site over a local HTTP server. Each station's
 * day is rebuilt on demand from the seed, the station key and the day number, so the same request
 * always yields the same page and no schedule is stored. handle() strips a site prefix and routes
 * the path to a page builder. The grid and sheet builders take programmes from gridProgrammes() or
 * the CS functions, which cut windows out of stationDay() results. stationDay() places fixed
 * programmes and fills the gaps with random ones, and consecutive days share their 04:00 or 04:30
 * boundary so they tile. Pages are built as Shift_JIS and converted to EUC-JP where needed, and
 * the same layout can fill a ChannelTable as discovery would.
 */
#include "sim/guide_sim.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "base/sjis_text.h"
#include "records/channel_table.h"
#include "sim/sim_text.h"

namespace {

// Minutes after midnight; guideDayOf and the CS sheet windows are measured from here.
constexpr int kDayStart = 4 * 60;  // a guide day starts at 04:00
constexpr long long kDay = 24 * 60;

// ---- time as minutes since 1970-01-01 00:00 ----

long long minutes(const DateTime& v) { return v.dayNumber() * kDay + v.hour * 60 + v.minute; }

// Rounds toward negative infinity for positive b, so minutes before the epoch land on the earlier
// day. floorDiv(-1, 1440) is -1, where plain division gives 0.
long long floorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Inverse of minutes(): splits m into a day number and the minute within that day, and drops
// seconds. For m = 1440*3 + 605 the result is day 3 at 10:05.
DateTime fromMinutes(long long m) {
    long long day = floorDiv(m, kDay);
    DateTime v = DateTime::fromDayNumber(day);
    long long rest = m - day * kDay;
    v.hour = static_cast<int>(rest / 60);
    v.minute = static_cast<int>(rest % 60);
    v.second = 0;
    return v;
}

// The guide day (as a day number) that minute `m` lies in.
long long guideDayOf(long long m) { return floorDiv(m - kDayStart, kDay); }

// Pads to two digits and keeps only the last two, so 5 gives "05" and 123 gives "23".
SjisString two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

SjisString clock(const DateTime& v) { return two(v.hour) + ":" + two(v.minute); }

// ---- deterministic randomness ----

std::uint64_t fnv(std::string_view text, std::uint64_t h = 1469598103934665603ULL) {
    // FNV-1a style mixing: each byte is XORed in, then multiplied by a fixed constant. Passing an
    // earlier result as h chains several strings into one hash.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// Small 64-bit generator. Each next() advances the state by a fixed odd constant and scrambles the
// sum with shifts and multiplies, so the output depends only on the seed and the number of earlier
// draws.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Modulo reduction, which needs a positive n. Every caller here passes the size of a non-empty
    // table or a small positive constant.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

// Derives a separate stream for each (seed, key, day, salt): the salt is hashed from a seed-mixed
// basis, then the key, then the decimal day number. The salts "offset" and "day" give unrelated
// streams for the same station and day, so computing a boundary offset never consumes draws from
// the day's programme stream.
Rng rngFor(std::uint32_t seed, std::string_view key, long long day, std::string_view salt) {
    std::uint64_t h = fnv(key, fnv(salt, 0xCBF29CE484222325ULL ^ seed));
    h = fnv(std::to_string(day), h);
    return Rng(h);
}

// ---- what programmes are made of ----

struct GenreDef {
    const char* genre;
    const char* sub;
    std::vector<const char*> titles;
};

// Built once on first call. plain() indexes it with random draws, so reordering or adding entries
// changes every generated schedule.
const std::vector<GenreDef>& genres() {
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

// Built once on first call; plain() picks up to two of these per programme.
const std::vector<const char*>& commentLines() {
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

// Every style other than Terrestrial counts as CS. The BS stations of the layout keep the default
// Terrestrial style.
bool isCs(GuideSimStyle style) { return style != GuideSimStyle::Terrestrial; }

// start and stop are minutes since the epoch. The programme's own start and stop DateTimes are
// only set when stationDay emits the slot.
struct Slot {
    long long start;
    long long stop;
    GuideSimProgramme programme;
};

// Draws in a fixed order: genre, title, comment count, each comment line, then for non-CS stations
// the stereo bit and marks 1 to 11 except 4. Any change to this order or count shifts every later
// draw of that station's day.
GuideSimProgramme plain(const GuideSimStation& station, Rng& rng) {
    const GenreDef& g = genres()[static_cast<size_t>(rng.below(static_cast<int>(genres().size())))];
    GuideSimProgramme p;
    p.station = station;
    p.genre = J(g.genre);
    p.subGenre = J(g.sub);
    p.title = J(g.titles[static_cast<size_t>(rng.below(static_cast<int>(g.titles.size())))]);
    p.baseTitle = p.title;
    const auto& lines = commentLines();
    int count = rng.below(3);  // 0, 1 or 2 lines
    for (int i = 0; i < count; ++i) {
        if (i) p.comment += "\r\n";
        p.comment += J(lines[static_cast<size_t>(rng.below(static_cast<int>(lines.size())))]);
    }
    if (!isCs(station.style)) {
        // Bit positions match the kIconFiles indices. The stereo bit gets 1-in-2 odds, while each
        // other mark gets 1 in 8.
        if (rng.below(2) == 0) p.icons |= 1u << 4;  // stereo
        for (int mark = 1; mark <= 11; ++mark)
            if (mark != 4 && rng.below(8) == 0) p.icons |= static_cast<std::uint16_t>(1u << mark);
    }
    return p;
}

// Fills [from, to) with programmes of random lengths.
void fill(std::vector<Slot>& out, const GuideSimStation& station, Rng& rng, long long from,
          long long to) {
    while (from < to) {
        long long d = kDurations[rng.below(static_cast<int>(std::size(kDurations)))];
        // If less than 15 minutes would remain after this programme, or the remainder would be
        // negative, the programme stretches to the end of the gap. With 50 minutes left and d =
        // 45, 5 would remain, so d becomes 50.
        if (to - from - d < 15) d = to - from;
        out.push_back({from, from + d, plain(station, rng)});
        from += d;
    }
}

// Resumes searching after the inserted text, so a replacement that contains `from` is not scanned
// again.
SjisString replace(SjisString text, std::string_view from, std::string_view to) {
    for (size_t p = text.find(from); p != SjisString::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// Indexed by icon bit number. Entry 0 is never read, because gridPage only loops over marks 1 to
// 11.
const char* const kIconFiles[] = {nullptr,      "new.gif", "end.gif",     "re.gif",
                                  "stereo.gif", "2e.gif",  "tajyu.gif",   "moji.gif",
                                  "hv.gif",     "n.gif",   "fukikae.gif", "w.gif"};

// ---- requests ----

std::vector<std::pair<std::string, std::string>> parseForm(std::string_view data) {
    // Splits on '&' and then on the first '='. Empty items are skipped, an item without '=' gets
    // an empty value, duplicates are kept in order, and nothing is percent-decoded.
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

// Returns the first value for `name`; a missing field and an empty value both yield an empty
// string.
std::string field(const std::vector<std::pair<std::string, std::string>>& fields,
                  std::string_view name) {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return {};
}

// Requires exactly `count` characters, all ASCII digits. On failure, `value` may already be partly
// written.
bool digits(std::string_view text, size_t count, int& value) {
    if (text.size() != count) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Accepts one to six digits, so the result always fits in an int (at most 999999).
bool number(std::string_view text, int& value) {
    return !text.empty() && text.size() <= 6 && digits(text, text.size(), value);
}

// "M-D-YYYY".
bool parseSheetDate(std::string_view text, DateTime& day) {
    // Locates the two dashes. Month and day take one to six digits each and the year exactly four,
    // so a third dash or any trailing text makes the year part fail. The time is set to 04:00, the
    // start of a guide day, and validity is left to isValid.
    size_t a = text.find('-');
    size_t b = a == std::string_view::npos ? a : text.find('-', a + 1);
    int m = 0, d = 0, y = 0;
    if (b == std::string_view::npos || !number(text.substr(0, a), m) ||
        !number(text.substr(a + 1, b - a - 1), d) || !digits(text.substr(b + 1), 4, y))
        return false;
    day = DateTime{y, m, d, 4, 0, 0};
    return day.isValid();
}

// Pages are built in Shift_JIS. With euc set, the body goes through sjisToEuc and the header names
// EUC-JP; otherwise the body passes unchanged.
HttpResponse makePage(SjisString body, bool euc) {
    return {200,
            {{"Content-Type", euc ? "text/html; charset=EUC-JP" : "text/html; charset=Shift_JIS"}},
            euc ? sjisToEuc(body) : std::move(body)};
}

SjisString errorPage() {
    return J(
        "<html><head><title>エラー</title></head><body>指定が正しくありません。</body></html>\r\n");
}

// Shorthand for the layout tables: the name goes through J, and style and extension default to a
// plain terrestrial station.
GuideSimStation station(const char* code, int number, const char* name, const char* key,
                        GuideSimStyle style = GuideSimStyle::Terrestrial, bool extension = false) {
    return {code, number, J(name), key, style, extension};
}

}  // namespace

// ---- layout ----

GuideSimLayout GuideSimLayout::standard() {
    using S = GuideSimStyle;
    // Builds named areas with one or two station pages, two CS genre lists, and three unnamed
    // areas. Tokyo and Osaka both hold copies of bs1, bs2 and wowow, so the same key, and
    // therefore the same schedule, appears in both.
    GuideSimLayout l;
    GuideSimStation bs1 = station("0003", 7, "ＮＨＫ ＢＳ１", "bs1");
    GuideSimStation bs2 = station("0014", 11, "ＮＨＫ ＢＳ２", "bs2");
    GuideSimStation wowow = station("0017", 5, "ＷＯＷＯＷ", "wowow");
    l.areas.push_back(
        {"0013",
         J("東京"),
         {{station("0001", 1, "ＮＨＫ総合・東京", "tokyo1", S::Terrestrial, true),
           station("0002", 3, "ＮＨＫ教育・東京", "tokyo3"),
           station("0004", 4, "日本テレビ", "tokyo4"), station("0006", 6, "ＴＢＳ", "tokyo6"),
           station("0008", 8, "フジテレビ", "tokyo8")},
          {station("0010", 10, "テレビ朝日", "tokyo10", S::Terrestrial, true),
           station("0012", 12, "テレビ東京", "tokyo12"), station("0020", 9, "東京ＭＸ", "tokyo9"),
           bs1, bs2, wowow}}});
    l.areas.push_back(
        {"0027",
         J("大阪"),
         {{station("0102", 2, "ＮＨＫ総合・大阪", "osaka2", S::Terrestrial, true),
           station("0103", 12, "ＮＨＫ教育・大阪", "osaka12"),
           station("0104", 4, "毎日放送", "osaka4"), station("0106", 6, "朝日放送", "osaka6"),
           station("0108", 8, "関西テレビ", "osaka8")},
          {station("0110", 10, "読売テレビ", "osaka10", S::Terrestrial, true),
           station("0119", 19, "テレビ大阪", "osaka19"), bs1, bs2, wowow}}});
    l.areas.push_back(
        {"0023",
         J("愛知"),
         {{station("0201", 3, "ＮＨＫ総合・名古屋", "nagoya3", S::Terrestrial, true),
           station("0205", 5, "ＣＢＣ", "nagoya5"), station("0206", 1, "東海テレビ", "nagoya1"),
           station("0210", 11, "名古屋テレビ", "nagoya11"),
           station("0204", 35, "中京テレビ", "nagoya35")}}});
    // Unnamed area: areaPage leaves it out, but grid requests by its code still work.
    l.areas.push_back(
        {"3001",
         {},
         {{station("3101", 101, "ＮＨＫ ＢＳ１デジタル", "bsd101", S::Terrestrial, true),
           station("3103", 103, "ＮＨＫ ＢＳハイビジョン", "bsd103"),
           station("3141", 141, "ＢＳ日テレ", "bsd141"), station("3151", 151, "ＢＳ朝日", "bsd151"),
           station("3181", 181, "ＢＳフジ", "bsd181")}}});

    l.csAnalog = {
        {J("　映画　"),
         {station("1300", 300, "シネマ・ワン", "csa300", S::CsAnalog),
          station("1301", 301, "シネマ・ツー", "csa301", S::CsAnalog)}},
        {J("スポーツ"),
         {station("1330", 330, "スポーツＡ", "csa330", S::CsAnalog),
          station("1331", 331, "スポーツＢ", "csa331", S::CsAnalog)}},
        {J("アニメ"), {station("1350", 350, "アニメ・プラス", "csa350", S::CsAnalog)}},
        {J("ニュース"), {station("1360", 360, "ニュース２４", "csa360", S::CsAnalog)}},
    };
    l.csDigital = {
        {J("　映画　"),
         {station("2800", 800, "シネマ１１０", "csd800", S::CsDigital),
          station("2801", 801, "名画座１１０", "csd801", S::CsDigital)}},
        {J("ドラマ"), {station("2810", 810, "ドラマ１１０", "csd810", S::CsDigital)}},
        {J("アニメ"), {station("2820", 820, "アニメ１１０", "csd820", S::CsDigital)}},
        {J("音楽"), {station("2830", 830, "音楽１１０", "csd830", S::CsDigital)}},
    };
    // SKY PerfecTV and SKY PerfecTV 110 as the grid lists them.
    GuideSimArea sp{"1000", {}, {{}}};
    // The SKY areas copy the CS stations with their CsAnalog or CsDigital style, so those grid
    // columns get CS schedules.
    for (const auto& genre : l.csAnalog)
        for (const auto& c : genre.channels) sp.pages[0].push_back(c);
    GuideSimArea sp110{"3003", {}, {{}}};
    for (const auto& genre : l.csDigital)
        for (const auto& c : genre.channels) sp110.pages[0].push_back(c);
    l.areas.push_back(std::move(sp));
    l.areas.push_back(std::move(sp110));
    return l;
}

// Linear search for the first area with this code. The pointer stays valid only while `areas` is
// unchanged.
const GuideSimArea* GuideSimLayout::findArea(std::string_view code) const {
    for (const auto& area : areas)
        if (area.code == code) return &area;
    return nullptr;
}

// ---- the engine ----

GuideSim::GuideSim(GuideSimOptions options) : options_(std::move(options)) {}

// The server's handler captures this, so the server has to stop before the members go away.
GuideSim::~GuideSim() { stop(); }

// Restarting replaces the old server. Port 0 means reuse the last port. port_ is read back from
// the server, so baseUrl reports the port actually in use. The drop flag is applied again because
// it was set on the previous server instance.
void GuideSim::start(std::uint16_t port) {
    stop();
    if (port == 0) port = port_;
    server_ =
        std::make_unique<HttpServer>([this](const HttpRequest& r) { return handle(r); }, port);
    port_ = server_->port();
    setDropConnections(drop_);
}

void GuideSim::stop() {
    if (server_) server_->stop();
    server_.reset();
}

// Uses port_, which holds the serving port once start() has run.
std::string GuideSim::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

GuideSiteAddresses GuideSim::sites() const {
    GuideSiteAddresses sites;
    sites.tvGuide = baseUrl() + std::string(kTvPrefix);
    sites.csAnalog = baseUrl() + std::string(kCsAnalogPrefix);
    sites.csDigital = baseUrl() + std::string(kCsDigitalPrefix);
    return sites;
}

// The flag is stored as well as applied, so that start() can carry it over to a new server.
void GuideSim::setDropConnections(bool on) {
    drop_ = on;
    if (server_) server_->setOptions({.dropConnection = on});
}

// With days <= 0, every day is served. Otherwise the range runs from yesterday through today +
// days - 1: with days = 7, day numbers from today - 1 to today + 6 are served.
bool GuideSim::serves(const DateTime& day) const {
    if (options_.days <= 0) return true;
    long long d = day.dayNumber();
    long long today = options_.today.dayNumber();
    return d >= today - 1 && d < today + options_.days;
}

// Builds one station's guide day, from this day's 04:00 or 04:30 to the next day's. The offset for
// each day comes from its own stream keyed by that day number, so the end computed here equals the
// begin computed for day d + 1, and consecutive days tile with no gap or overlap.
std::vector<GuideSimProgramme> GuideSim::stationDay(const GuideSimStation& station,
                                                    const DateTime& day) const {
    const std::uint32_t seed = options_.seed;
    const long long d = day.dayNumber();
    const long long base = d * kDay;
    // Each guide day begins at 04:00 or 04:30, so some nights a programme runs past 04:00.
    auto offset = [&](long long dayNo) {
        return rngFor(seed, station.key, dayNo, "offset").below(2) * 30;
    };
    const long long begin = base + kDayStart + offset(d);
    const long long end = base + kDay + kDayStart + offset(d + 1);
    // All programme content for the day comes from this one stream, so the order of the fixed
    // programmes and fill calls below determines the result.
    Rng rng = rngFor(seed, station.key, d, "day");
    const bool cs = isCs(station.style);

    // Fixed programmes, in time order; random ones fill the gaps.
    std::vector<Slot> fixed;
    // Counts minutes from this day's midnight. Hours past 23 reach into the next calendar day, as
    // at(27, 30) does for 03:30.
    auto at = [&](int hour, int minute) { return base + hour * 60 + minute; };
    if (cs) {
        GuideSimProgramme free = plain(station, rng);
        free.baseTitle = free.title;
        free.title = J("無料≫") + free.title;
        free.free = true;
        fixed.push_back({at(12, 0), at(13, 0), free});

        GuideSimProgramme numbered = plain(station, rng);
        // n cycles from 1 to 9 with the day number: day 100 gives 100 % 9 + 1 = 2.
        int n = static_cast<int>(d % 9) + 1;
        numbered.baseTitle = J("名作劇場");
        numbered.title = numbered.baseTitle + "(" + std::to_string(n) + ")";
        numbered.comment = J("第") + std::to_string(n) + J("話の物語。");
        numbered.episodes = {n};
        fixed.push_back({at(15, 0), at(15, 30), numbered});

        GuideSimProgramme series = plain(station, rng);
        static const std::vector<const char*> bases{"特集", "ドラマ特選", "アニメ劇場"};
        series.baseTitle = J(bases[static_cast<size_t>(rng.below(3))]);
        // Even days carry episodes 1 and 2 of a 4-episode series, odd days 3 and 4. The title, the
        // episode lines and the comment are all built from these numbers.
        int first = d % 2 == 0 ? 1 : 3;
        series.episodes = {first, first + 1};
        series.episodeTotal = 4;
        series.title = series.baseTitle + J("＃") + std::to_string(first) + J("＃") +
                       std::to_string(first + 1);
        series.episodeLines = {"#" + std::to_string(first) + J(" 旅立ちの朝"),
                               "#" + std::to_string(first + 1) + J(" 嵐の夜")};
        // The two spellings of the total-episode note alternate by d % 3, so both forms occur.
        series.commentRest = d % 3 == 0 ? J("二話連続放送。／全4話") : J("二話連続放送。【全4話】");
        series.comment =
            series.episodeLines[0] + "\r\n" + series.episodeLines[1] + "\r\n" + series.commentRest;
        fixed.push_back({at(20, 0), at(21, 0), series});
    } else if (station.extension) {
        GuideSimProgramme sports = plain(station, rng);
        sports.genre = J("スポーツ");
        sports.subGenre = J("野球");
        sports.title = sports.baseTitle = J("プロ野球中継「東京×大阪」");
        sports.comment = J("※試合延長の場合、以降の番組は繰り下げて放送。");
        sports.extension = true;
        fixed.push_back({at(18, 0), at(21, 0), sports});
    }
    // late is 0, 10 or 20, so the night programme runs for an hour from 23:30, 23:40 or 23:50.
    int late = rng.below(3) * 10;
    GuideSimProgramme night = plain(station, rng);
    night.genre = J("バラエティー");
    night.subGenre = J("お笑い");
    night.title = night.baseTitle = J("深夜劇場");
    fixed.push_back({at(23, 30 + late), at(24, 30 + late), night});
    GuideSimProgramme tail = plain(station, rng);
    if (cs) {
        tail.title = tail.baseTitle = J("休止");
        tail.comment.clear();
        tail.offAir = true;
    } else {
        tail.genre = J("その他");
        tail.subGenre = J("ショッピング");
        tail.title = tail.baseTitle = J("テレビショッピング");
    }
    // The tail runs from 03:30 on the next calendar day to this guide day's end at 04:00 or 04:30.
    // CS stations show an off-air slot here, other stations a shopping programme.
    fixed.push_back({at(27, 30), end, tail});

    std::vector<Slot> slots;
    long long from = begin;
    // Relies on `fixed` being in time order, with each start at or after the previous stop. fill
    // covers each gap before the fixed slot is appended.
    for (Slot& f : fixed) {
        fill(slots, station, rng, from, f.start);
        slots.push_back(f);
        from = f.stop;
    }

    std::vector<GuideSimProgramme> out;
    for (Slot& s : slots) {
        s.programme.start = fromMinutes(s.start);
        s.programme.stop = fromMinutes(s.stop);
        // The extension flag also follows the comment text, so any programme whose comment
        // contains that word is marked, not only the sports slot.
        if (s.programme.comment.find(J("延長")) != SjisString::npos) s.programme.extension = true;
        out.push_back(std::move(s.programme));
    }
    return out;
}

// Collects the programmes that overlap [from, to). It starts one guide day early because
// guideDayOf assumes a fixed 04:00 start while a day may run to 04:30, so a window from 04:10
// needs the previous day's last programme. Days tile, so no programme is collected twice.
std::vector<GuideSimProgramme> GuideSim::window(const GuideSimStation& station, long long from,
                                                long long to) const {
    std::vector<GuideSimProgramme> out;
    // guideDayOf maps 03:00 on day 10 to guide day 9.
    for (long long d = guideDayOf(from) - 1; d <= guideDayOf(to); ++d) {
        for (GuideSimProgramme& p : stationDay(station, DateTime::fromDayNumber(d))) {
            if (minutes(p.stop) > from && minutes(p.start) < to) out.push_back(std::move(p));
        }
    }
    return out;
}

std::vector<GuideSimProgramme> GuideSim::gridProgrammes(std::string_view area, int page,
                                                        const DateTime& slot) const {
    // Returns nothing for an unknown area, for a page outside 1 to pages.size(), or for a slot
    // whose guide day serves() rejects. A slot at 02:00 is judged by the previous calendar day.
    const GuideSimArea* a = options_.layout.findArea(area);
    if (!a || page < 1 || page > static_cast<int>(a->pages.size())) return {};
    long long from = minutes(slot);
    if (!serves(fromMinutes(guideDayOf(from) * kDay))) return {};
    struct Entry {
        GuideSimProgramme programme;
        // column records the station's position on the page and breaks ties between equal start
        // times.
        size_t column;
    };
    std::vector<Entry> entries;
    const auto& stations = a->pages[static_cast<size_t>(page - 1)];
    // Each column contributes the programmes overlapping the six hours from the slot, so a
    // programme that began before the slot is included with its earlier start.
    for (size_t c = 0; c < stations.size(); ++c)
        for (GuideSimProgramme& p : window(stations[c], from, from + 6 * 60))
            entries.push_back({std::move(p), c});
    // Row by row, as a grid is written: by start, then by column.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        long long a1 = minutes(x.programme.start), b1 = minutes(y.programme.start);
        return a1 != b1 ? a1 < b1 : x.column < y.column;
    });
    std::vector<GuideSimProgramme> out;
    for (Entry& e : entries) out.push_back(std::move(e.programme));
    return out;
}

std::vector<GuideSimProgramme> GuideSim::csAnalogProgrammes(int channelNumber,
                                                            const DateTime& day) const {
    // The sheet covers the requested date's full guide day, 04:00 to the next 04:00, including
    // programmes that overlap either end.
    const GuideSimStation* s = findCsAnalog(channelNumber);
    if (!s || !serves(day)) return {};
    long long from = day.dayNumber() * kDay + kDayStart;
    return window(*s, from, from + kDay);
}

std::vector<GuideSimProgramme> GuideSim::csDigitalProgrammes(int channelNumber,
                                                             const DateTime& day) const {
    // Same window as csAnalogProgrammes, taken from the digital list.
    const GuideSimStation* s = findCsDigital(channelNumber);
    if (!s || !serves(day)) return {};
    long long from = day.dayNumber() * kDay + kDayStart;
    return window(*s, from, from + kDay);
}

// Returns the first station with that number, searching across all genres.
const GuideSimStation* GuideSim::findCsAnalog(int channelNumber) const {
    for (const auto& g : options_.layout.csAnalog)
        for (const auto& c : g.channels)
            if (c.number == channelNumber) return &c;
    return nullptr;
}

const GuideSimStation* GuideSim::findCsDigital(int channelNumber) const {
    for (const auto& g : options_.layout.csDigital)
        for (const auto& c : g.channels)
            if (c.number == channelNumber) return &c;
    return nullptr;
}

// ---- pages ----

SjisString GuideSim::gridPage(std::string_view area, int page, const DateTime& slot) const {
    // The header and station row are written even for an unknown area or page; the programme rows
    // then come out empty because gridProgrammes returns nothing.
    const GuideSimArea* a = options_.layout.findArea(area);
    SjisString html = J("<HTML>\r\n<HEAD><TITLE>ON TV JAPAN 番組表</TITLE></HEAD>\r\n<BODY>\r\n");
    html += J("<TABLE class=\"menu\"><TR><TD class=\"menu\">エリア：") +
            (a ? a->name : SjisString()) + " " + two(slot.month) + "/" + two(slot.day) + " " +
            clock(slot) + "</TD></TR></TABLE>\r\n";
    html += J("<!--####################番組表/ここから####################-->\r\n");
    html += "<TABLE class=\"grid\">\r\n<TR><TD class=\"corner\">&nbsp;</TD>";
    if (a && page >= 1 && page <= static_cast<int>(a->pages.size())) {
        for (const GuideSimStation& s : a->pages[static_cast<size_t>(page - 1)]) {
            html += "<TD class=\"station\"><a href=\"station.php?ch=" + s.code + "\" title=\"" +
                    escapeHtml(s.name) + "\"><b>" + escapeHtml(s.name) +
                    "</b></a><br><span style=\"color:#FFFFFF;\">" + std::to_string(s.number) +
                    "ch</span></TD>";
        }
    }
    html += "</TR>\r\n";
    // An hour row is written whenever the start hour differs from the previous programme's. With
    // rows sorted by start, that gives one hour row per hour present, including the wrap from 23
    // to 0.
    int hour = -1;
    for (const GuideSimProgramme& p : gridProgrammes(area, page, slot)) {
        if (p.start.hour != hour) {
            hour = p.start.hour;
            html += "<TR><TD class=\"hour\">" + std::to_string(hour) + "</TD></TR>\r\n";
        }
        // hsid is twelve digits of the start (year, month, day, hour, minute), followed by the
        // station code and "001".
        char hsid[32];
        std::snprintf(hsid, sizeof hsid, "%04d%02d%02d%02d%02d", p.start.year, p.start.month,
                      p.start.day, p.start.hour, p.start.minute);
        SjisString genre = p.genre + (p.subGenre.empty() ? "" : "/" + p.subGenre);
        html += "<TR><TD class=\"pg\" valign=\"top\"><a title=\"" + clock(p.start) + "-" +
                clock(p.stop) + " " + genre + "\" href=\"detail.php?hsid=" + hsid + p.station.code +
                "001\">" + escapeHtml(p.title) + "</a><br><span class=\"style_corner\">" +
                escapeHtml(p.comment) + "</span>";
        // Marks 1 to 11 map to kIconFiles by bit number; bit 0 and bits above 11 are never drawn.
        for (int mark = 1; mark <= 11; ++mark)
            if (p.icons & (1u << mark))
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

SjisString GuideSim::areaPage() const {
    SjisString html = J("<html><head><title>地域の選択</title></head><body>\r\n");
    html += J("<div class=\"ad\">広告</div><!-- ad banner ends -->\r\n<table>\r\n");
    for (const GuideSimArea& a : options_.layout.areas) {
        // Unnamed areas and codes that are not four characters long are left out. The link passes
        // the code without its first character, so "0013" becomes "013".
        if (a.name.empty() || a.code.size() != 4) continue;
        html += "<tr><td><A href=\"javascript:sendUrl(0,'" + a.code.substr(1) + "')\">" +
                escapeHtml(a.name) + "</A></td></tr>\r\n";
    }
    html += "</table>\r\n</body></html>\r\n";
    return html;
}

SjisString GuideSim::csAnalogSheet(int channelNumber, const DateTime& day) const {
    SjisString html = J("<html><head><title>番組表</title></head><body>\r\n");
    html += "<table class=\"sheet\">\r\n<tr><th>" + J("時間") + "</th><th>" + J("番組名") +
            "</th><th>" + J("内容") + "</th></tr>\r\n";
    // Comments are escaped first and their line breaks then become <br>, so the tag itself is not
    // escaped.
    for (const GuideSimProgramme& p : csAnalogProgrammes(channelNumber, day)) {
        html += "<tr><td align=\"left\"><span class=\"time\">" + clock(p.start) + "-" +
                clock(p.stop) + "</span></td>\r\n<td><div align=\"left\"><span class=\"title\">" +
                escapeHtml(p.title) +
                "</span></div></td>\r\n<td align=\"left\"><span class=\"text\">" +
                replace(escapeHtml(p.comment), "\r\n", "<br>") + "</span></td></tr>\r\n";
    }
    html += "</table>\r\n<p class=\"foot\">" +
            J("このホームページ内の番組情報の無断転載を禁じます。") + "</p>\r\n</body></html>\r\n";
    return html;
}

SjisString GuideSim::csAnalogChannelPage() const {
    SjisString html = J("<html><head><title>チャンネル一覧</title></head><body>\r\n");
    for (const GuideSimCsGenre& g : options_.layout.csAnalog) {
        html += J("<!--チャンネルジャンル--><span class=\"genre\">") + escapeHtml(g.name) +
                "</span>\r\n<table>\r\n";
        for (const GuideSimStation& c : g.channels) {
            std::string link = "<a href=\"channel/" + std::to_string(c.number) + ".html\">";
            html += "<tr><td><span class=\"no\">" + link + "Ch." + std::to_string(c.number) +
                    "</a></span></td><td><span class=\"name\">" + link + escapeHtml(c.name) +
                    "</a></span></td></tr>\r\n";
        }
        html += "</table>\r\n";
    }
    html += "</body></html>\r\n";
    return html;
}

SjisString GuideSim::csDigitalSheet(int channelNumber, const DateTime& day) const {
    SjisString html = J("<html><head><title>番組表</title></head><body>\r\n");
    html += "<!--program sheet table starts here -->\r\n<table class=\"sheet\">\r\n";
    html += J("<tr><td class=\"head\" colspan=\"3\">チャンネル") + std::to_string(channelNumber) +
            " " + two(day.month) + "/" + two(day.day) + "</td></tr>\r\n";
    int row = 0;
    // Comment breaks alternate between <br> and <BR> by row, starting with <br> on the first row.
    for (const GuideSimProgramme& p : csDigitalProgrammes(channelNumber, day)) {
        html += "<tr><td class=\"time\"><span class=\"hours\">" + clock(p.start) + "-" +
                clock(p.stop) + "</span></td><td class=\"title\"><span class=\"basetxt\">" +
                escapeHtml(p.title) + "</span></td><td class=\"text\"><span class=\"basetxt\">" +
                replace(escapeHtml(p.comment), "\r\n", row % 2 ? "<BR>" : "<br>") +
                "</span></td></tr>\r\n";
        // row reaches 3 only once, so a single spacer follows the third programme.
        if (++row == 3)  // a spacer row: a time cell without a time
            html +=
                "<tr><td class=\"sp\">&nbsp;</td><td class=\"sp\"></td><td "
                "class=\"sp\"></td></tr>\r\n";
    }
    html += "</table>\r\n<!--program sheet table ends here -->\r\n</body></html>\r\n";
    return html;
}

SjisString GuideSim::csDigitalChannelPage() const {
    SjisString html = J("<html><head><title>チャンネル一覧</title></head><body>\r\n");
    html += "<!--movie table starts here -->\r\n<table>\r\n";
    for (const GuideSimCsGenre& g : options_.layout.csDigital) {
        html += "<tr><td colspan=\"2\"><img src=\"genre.gif\" alt=\"" + escapeHtml(g.name) +
                "\"></td></tr>\r\n";
        for (const GuideSimStation& c : g.channels) {
            // Digital channel links take the form chN.html, while analog ones use channel/N.html.
            std::string link = "<a href=\"ch" + std::to_string(c.number) + ".html\">";
            html += "<tr><td class=\"no\">" + link + std::to_string(c.number) +
                    "</a></td><td class=\"name\">" + link + escapeHtml(c.name) +
                    "</a></td></tr>\r\n";
        }
    }
    html += "</table>\r\n<!--promotion table ends here -->\r\n</body></html>\r\n";
    return html;
}

// The path is matched after removing at most one site prefix, and only when a '/' follows that
// prefix. Form fields come from the query string, or from the body when there is no query.
HttpResponse GuideSim::handle(const HttpRequest& request) const {
    std::string_view path = request.path;
    for (std::string_view prefix : {kCsDigitalPrefix, kCsAnalogPrefix, kTvPrefix}) {
        if (path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix &&
            path[prefix.size()] == '/') {
            path.remove_prefix(prefix.size());
            break;
        }
    }
    auto fields = parseForm(request.query.empty() ? request.body : request.query);

    HttpResponse response;
    if (path == "/program/gridNormal.php") {
        int y = 0, m = 0, d = 0, hm = 0, page = 0;
        std::string date = field(fields, "s_hiduke");
        std::string time = field(fields, "s_jikan");
        DateTime slot;
        // s_hiduke must be eight digits and s_jikan four. The eight digits split as year = v /
        // 10000, month = v / 100 % 100 and day = v % 100, and a time of 2130 gives 21:30. Any
        // invalid value leads to the error page.
        bool ok = digits(date, 8, y) && digits(time, 4, hm) && number(field(fields, "page"), page);
        if (ok) {
            m = y / 100 % 100;
            d = y % 100;
            y /= 10000;
            slot = DateTime{y, m, d, hm / 100, hm % 100, 0};
            ok = slot.isValid();
        }
        // Grid, area and CS analog pages are sent as EUC-JP; the CS digital pages stay in
        // Shift_JIS.
        response = makePage(ok ? gridPage(field(fields, "tikicd"), page, slot) : errorPage(), true);
    } else if (path == "/areachange/areaselect.php3") {
        response = makePage(areaPage(), true);
    } else if (path == "/prog/ProgramSheet") {
        int n = 0;
        DateTime day;
        bool ok = number(field(fields, "list"), n) && parseSheetDate(field(fields, "FROM"), day);
        response = makePage(ok ? csAnalogSheet(n, day) : errorPage(), true);
    } else if (path == "/prog/channel/") {
        response = makePage(csAnalogChannelPage(), true);
    } else if (path == "/prog110/ProgramSheet") {
        int n = 0;
        DateTime day;
        bool ok = number(field(fields, "list"), n) && parseSheetDate(field(fields, "FROM"), day);
        response = makePage(ok ? csDigitalSheet(n, day) : errorPage(), false);
    } else if (path == "/prog110/channel/index.html") {
        response = makePage(csDigitalChannelPage(), false);
    } else {
        // Unknown paths return 404 before the truncation step, so they are never cut short.
        return {404, {{"Content-Type", "text/html"}}, "<html><body>404 Not Found</body></html>"};
    }
    // Cut short on the way: the end of the page (and its end marker) never arrives.
    if (truncate_) response.body.resize(response.body.size() * 6 / 10);
    return response;
}

// ---- channel tables as discovery would fill them ----

void GuideSim::addTvGuideChannels(ChannelTable& channels, std::string_view area, int mode) const {
    // A station already present with useTvGuide and the same numeric guide code is skipped. Areas
    // sharing BS stations, or a repeated call, therefore add each code only once.
    const GuideSimArea* a = options_.layout.findArea(area);
    if (!a) return;
    for (size_t page = 0; page < a->pages.size(); ++page) {
        for (const GuideSimStation& s : a->pages[page]) {
            int code = std::stoi(s.code);
            bool known = false;
            for (int i = 0; i < channels.count() && !known; ++i)
                known = channels.item(i).useTvGuide && channels.item(i).guideCode == code;
            if (known) continue;
            Channel& c = channels.add();
            c.name = s.name;
            c.guideCode = code;
            c.sourceNumber = s.number;
            // pageNo is zero-based, while grid requests number pages from 1.
            c.pageNo = static_cast<int>(page);
            c.mode = mode;
            c.addressNumber = a->code;
            c.useTvGuide = 1;
            // Codes parse as decimal, so "0003" gives 3. In the standard layout, 3, 14 and 17 are
            // bs1, bs2 and wowow.
            c.bsAnalog = code == 3 || code == 14 || code == 17;
            c.genreName = J("地上波・BS・CS");
            c.visible = 1;
        }
    }
}

namespace {

// A visible channel of kind `mode` for every station of `genres`, read from the list that
// the flag `use` names.
void addCsChannels(ChannelTable& channels, const std::vector<GuideSimCsGenre>& genres, int mode,
                   unsigned char Channel::*use) {
    // Unlike the TV variant, this checks for no existing entries, so each call appends every
    // station again. The member pointer selects which use-flag gets set.
    for (const GuideSimCsGenre& g : genres) {
        for (const GuideSimStation& s : g.channels) {
            Channel& c = channels.add();
            c.name = s.name;
            c.sourceNumber = s.number;
            c.mode = mode;
            c.genreName = trimBlanks(g.name);
            c.*use = 1;
            c.visible = 1;
        }
    }
}

}  // namespace

void GuideSim::addCsAnalogChannels(ChannelTable& channels) const {
    addCsChannels(channels, options_.layout.csAnalog, kKindCsAnalog, &Channel::useCsAnalog);
}

void GuideSim::addCsDigitalChannels(ChannelTable& channels) const {
    addCsChannels(channels, options_.layout.csDigital, kKindCsDigital, &Channel::useCsDigital);
}

// ---- EUC-JP ----

std::string sjisToEuc(std::string_view sjis) {
    // Converts byte by byte. Half-width katakana get the 0x8E prefix and two-byte characters are
    // remapped arithmetically. Every other byte is copied unchanged, including a lead byte at the
    // very end.
    std::string out;
    out.reserve(sjis.size());
    for (size_t i = 0; i < sjis.size(); ++i) {
        auto c = static_cast<unsigned char>(sjis[i]);
        if (c >= 0xA1 && c <= 0xDF) {  // half-width katakana
            out += '\x8E';
            out += static_cast<char>(c);
        } else if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF)) && i + 1 < sjis.size()) {
            auto t = static_cast<unsigned char>(sjis[++i]);
            // base folds the two lead-byte ranges together. Each lead byte covers two JIS rows,
            // and the trail byte picks the odd or even one. For 0x82 0xA0: base is 0x12, the trail
            // is at least 0x9F, so j1 is 0x24 and j2 is 0x22, giving 0xA4 0xA2.
            int base = (c >= 0xE0 ? c - 0x40 : c) - 0x70;
            int j1, j2;
            if (t < 0x9F) {
                j1 = base * 2 - 1;
                // Trail bytes below 0x7F and from 0x80 up are shifted by different amounts,
                // because 0x7F is not a trail byte.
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
