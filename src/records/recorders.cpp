#include "records/recorders.h"

#include <cstdio>
#include <stdexcept>

#include "records/channel_table.h"
#include "base/files.h"
#include "records/recorder_models.h"

namespace {

constexpr int kRdVersion = 1;

struct NamedColor {
    const char* name;
    TColor value;
};

// The standard colour names of the original toolkit.
constexpr NamedColor kColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080}, {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},  {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},   {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

bool parseHex(std::string_view digits, TColor& out) {
    if (digits.empty() || digits.size() > 8) return false;
    TColor v = 0;
    for (char c : digits) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<TColor>(d);
    }
    out = v;
    return true;
}

}  // namespace

SjisString colorToString(TColor color) {
    for (const NamedColor& c : kColors)
        if (c.value == color) return c.name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(color));
    return buf;
}

TColor stringToColor(std::string_view text) {
    for (const NamedColor& c : kColors)
        if (sameTextNoCase(c.name, text)) return c.value;
    TColor v = 0;
    if (!text.empty() && text[0] == '$' && parseHex(text.substr(1), v)) return v;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        parseHex(text.substr(2), v))
        return v;
    int n;
    if (parseInt(text, n)) return static_cast<TColor>(n);
    throw ConvertError("not a colour: " + std::string(text));
}

void TDataChannelLineItem::readFrom(const TStringListEx& r) {
    name = r.readString("Name", name);
    line = r.readInteger("Line", line);
    lineXd = r.readInteger("LineXD", lineXd);
}

void TDataChannelLineItem::writeTo(TStringListEx& r) const {
    r.clear();
    r.writeString("Name", name);
    r.writeInteger("Line", line);
    r.writeInteger("LineXD", lineXd);
}

TDataChannelLineItem& TDataChannelLineItems::add() {
    items_.push_back(std::make_unique<TDataChannelLineItem>());
    return *items_.back();
}

TDataChannelLineItem* TDataChannelLineItems::findByName(std::string_view name) {
    for (auto& l : items_)
        if (l->name == name) return l.get();
    return nullptr;
}

const TDataChannelLineItem* TDataChannelLineItems::findByName(std::string_view name) const {
    for (const auto& l : items_)
        if (l->name == name) return l.get();
    return nullptr;
}

bool TDataChannelLineItems::readFrom(const TStringListEx& list) {
    if (list.lines.empty()) return false;
    clear();
    for (const SjisString& line : list.lines) {
        TStringListEx record;
        record.splitFields(line);
        add().readFrom(record);
    }
    return true;
}

void TDataChannelLineItems::writeTo(TStringListEx& list) const {
    list.clear();
    for (const auto& l : items_) {
        TStringListEx record;
        l->writeTo(record);
        list.add(record.joinFields());
    }
}

void TDataChannelLineItems::assignFrom(const TDataChannelLineItems& other) {
    if (&other == this) return;
    clear();
    for (const auto& l : other.items_) add().assign(*l);
}

bool TDataChannelLineItems::sameAs(const TDataChannelLineItems& other) const {
    if (count() != other.count()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->sameAs(*other.items_[i])) return false;
    return true;
}

TDataRdItem::TDataRdItem(const TRdDefineItems& models)
    : host("http://RD-XS40"), name(J("初期設定")), recMarkText(J("●")), models_(models) {}

void TDataRdItem::readFrom(const TStringListEx& r) {
    name = r.readString("Name", name);
    host = r.readString("Host", host);
    setModelByName(r.readString("MatineCode", "RD-XS40"));
    lineBsAnalog = r.readInteger("LineBsAnalog", lineBsAnalog);
    lineBsDigital = r.readInteger("LineBsDigital", lineBsDigital);
    lineCsAnalog = r.readInteger("LineCsAnalog", lineCsAnalog);
    lineCsDigital = r.readInteger("LineCsDigital", lineCsDigital);
    port = r.readInteger("Port", port);
    enablePassword = r.readFlag("EnablePassword", enablePassword);
    user = r.readString("User", user);
    password = r.readString("Password", password);
    recMarkText = r.readString("RecMarkText", recMarkText);
    recMarkColor = stringToColor(r.readString("RecMarkColor", colorToString(recMarkColor)));
    TStringListEx lines;
    lines.splitFields(r.readString("Channels", ""));
    channels.readFrom(lines);
}

void TDataRdItem::writeTo(TStringListEx& r) const {
    r.clear();
    r.writeString("Name", name);
    r.writeString("Host", host);
    r.writeString("MatineCode", matineCode >= 0 && matineCode < models_.count()
                                    ? models_.item(matineCode).name
                                    : SjisString());
    r.writeInteger("LineBsAnalog", lineBsAnalog);
    r.writeInteger("LineBsDigital", lineBsDigital);
    r.writeInteger("LineCsAnalog", lineCsAnalog);
    r.writeInteger("LineCsDigital", lineCsDigital);
    r.writeInteger("Port", port);
    r.writeFlag("EnablePassword", enablePassword);
    r.writeString("User", user);
    r.writeString("Password", password);
    r.writeString("RecMarkText", recMarkText);
    r.writeString("RecMarkColor", colorToString(recMarkColor));
    TStringListEx lines;
    channels.writeTo(lines);
    r.writeString("Channels", lines.joinFields());
}

void TDataRdItem::setModelByName(std::string_view modelName) {
    int i = models_.indexOfName(modelName);
    if (i >= 0) matineCode = i;
}

SjisString TDataRdItem::channelText(const TConfigChannelItem& channel) const {
    const TDataChannelLineItem* line = channels.findByName(channel.name);
    if (!line) return {};
    if (line->line == 1001) return "SP" + std::to_string(channel.channelEx);
    return std::to_string(line->line);
}

int TDataRdItem::channelListIndex(const TConfigChannelItem& channel) const {
    const TDataChannelLineItem* line = channels.findByName(channel.name);
    return line ? line->lineXd : -1;
}

void TDataRdItem::assign(const TDataRdItem& o) {
    if (&o == this) return;
    channels.assignFrom(o.channels);
    host = o.host;
    matineCode = o.matineCode;
    name = o.name;
    lineBsAnalog = o.lineBsAnalog;
    lineBsDigital = o.lineBsDigital;
    lineCsAnalog = o.lineCsAnalog;
    lineCsDigital = o.lineCsDigital;
    enablePassword = o.enablePassword;
    port = o.port;
    user = o.user;
    password = o.password;
    recMarkText = o.recMarkText;
    recMarkColor = o.recMarkColor;
}

bool TDataRdItem::sameAs(const TDataRdItem& o) const {
    return host == o.host && matineCode == o.matineCode && name == o.name &&
           lineBsAnalog == o.lineBsAnalog && lineBsDigital == o.lineBsDigital &&
           lineCsAnalog == o.lineCsAnalog && lineCsDigital == o.lineCsDigital &&
           enablePassword == o.enablePassword && port == o.port && user == o.user &&
           password == o.password && recMarkText == o.recMarkText &&
           recMarkColor == o.recMarkColor && channels.sameAs(o.channels);
}

void syncWithChannels(const TConfigChannelItems& channels, TDataChannelLineItems& lines) {
    TDataChannelLineItems old;
    old.assignFrom(lines);
    lines.clear();
    for (int i = 0; i < channels.count(); ++i) {
        const TConfigChannelItem& ch = channels.item(i);
        if (!ch.visible) continue;
        TDataChannelLineItem& line = lines.add();
        line.name = ch.name;
        if (const TDataChannelLineItem* kept = old.findByName(ch.name)) {
            line.line = kept->line;
            line.lineXd = kept->lineXd;
        }
    }
}

TDataRdItem& TDataRdItems::add() {
    items_.push_back(std::make_unique<TDataRdItem>(models_));
    return *items_.back();
}

void TDataRdItems::remove(int i) {
    if (i < 0 || i >= count()) throw std::out_of_range("TDataRdItems::Delete");
    items_.erase(items_.begin() + i);
}

void TDataRdItems::exchange(int a, int b) {
    std::swap(items_.at(static_cast<size_t>(a)), items_.at(static_cast<size_t>(b)));
}

void TDataRdItems::assignFrom(const TDataRdItems& other) {
    if (&other == this) return;
    clear();
    for (const auto& e : other.items_) add().assign(*e);
}

bool TDataRdItems::sameAs(const TDataRdItems& other) const {
    if (count() != other.count()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->sameAs(*other.items_[i])) return false;
    return true;
}

int TDataRdItems::readRecords(const std::vector<SjisString>& lines, size_t first) {
    // Read into a new list first: a bad record leaves the current list as it was.
    std::vector<std::unique_ptr<TDataRdItem>> read;
    for (size_t i = first; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        TStringListEx record;
        record.splitFields(lines[i]);
        auto item = std::make_unique<TDataRdItem>(models_);
        item->readFrom(record);
        read.push_back(std::move(item));
    }
    items_ = std::move(read);
    return 4;
}

int TDataRdItems::readSection(const TStringListEx* section) {
    if (!section || section->readInteger("Version", -1) != kRdVersion) return 2;
    return readRecords(section->lines, 1);
}

void TDataRdItems::writeSection(TStringListEx& lines) const {
    lines.clear();
    lines.writeInteger("Version", kRdVersion);
    for (const auto& e : items_) {
        TStringListEx record;
        e->writeTo(record);
        lines.add(record.joinFields());
    }
}

int TDataRdItems::loadOldFile(const std::filesystem::path& folder) {
    if (!fileExistsNoCase(folder, "rdlist.txt")) return 1;
    TStringListEx file(readFileLines(findFileNoCase(folder, "rdlist.txt")));
    if (file.takeFirstInteger() != kRdVersion) return 2;
    return readRecords(file.lines, 0);
}
