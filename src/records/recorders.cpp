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

bool ParseHex(std::string_view digits, TColor& out) {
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

SjisString ColorToString(TColor color) {
    for (const NamedColor& c : kColors)
        if (c.value == color) return c.name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(color));
    return buf;
}

TColor StringToColor(std::string_view text) {
    for (const NamedColor& c : kColors)
        if (SameTextNoCase(c.name, text)) return c.value;
    TColor v = 0;
    if (!text.empty() && text[0] == '$' && ParseHex(text.substr(1), v)) return v;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        ParseHex(text.substr(2), v))
        return v;
    int n;
    if (ParseInt(text, n)) return static_cast<TColor>(n);
    throw ConvertError("not a colour: " + std::string(text));
}

void TDataChannelLineItem::ReadFrom(const TStringListEx& r) {
    Name = r.ReadString("Name", Name);
    Line = r.ReadInteger("Line", Line);
    LineXD = r.ReadInteger("LineXD", LineXD);
}

void TDataChannelLineItem::WriteTo(TStringListEx& r) const {
    r.Clear();
    r.WriteString("Name", Name);
    r.WriteInteger("Line", Line);
    r.WriteInteger("LineXD", LineXD);
}

TDataChannelLineItem& TDataChannelLineItems::Add() {
    items_.push_back(std::make_unique<TDataChannelLineItem>());
    return *items_.back();
}

TDataChannelLineItem* TDataChannelLineItems::FindByName(std::string_view name) {
    for (auto& l : items_)
        if (l->Name == name) return l.get();
    return nullptr;
}

const TDataChannelLineItem* TDataChannelLineItems::FindByName(std::string_view name) const {
    for (const auto& l : items_)
        if (l->Name == name) return l.get();
    return nullptr;
}

bool TDataChannelLineItems::ReadFrom(const TStringListEx& list) {
    if (list.Lines.empty()) return false;
    Clear();
    for (const SjisString& line : list.Lines) {
        TStringListEx record;
        record.SplitFields(line);
        Add().ReadFrom(record);
    }
    return true;
}

void TDataChannelLineItems::WriteTo(TStringListEx& list) const {
    list.Clear();
    for (const auto& l : items_) {
        TStringListEx record;
        l->WriteTo(record);
        list.Add(record.JoinFields());
    }
}

void TDataChannelLineItems::AssignFrom(const TDataChannelLineItems& other) {
    if (&other == this) return;
    Clear();
    for (const auto& l : other.items_) Add().Assign(*l);
}

bool TDataChannelLineItems::SameAs(const TDataChannelLineItems& other) const {
    if (Count() != other.Count()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->SameAs(*other.items_[i])) return false;
    return true;
}

TDataRdItem::TDataRdItem(const TRdDefineItems& models)
    : Host("http://RD-XS40"), Name(J("初期設定")), RecMarkText(J("●")), models_(models) {}

void TDataRdItem::ReadFrom(const TStringListEx& r) {
    Name = r.ReadString("Name", Name);
    Host = r.ReadString("Host", Host);
    SetModelByName(r.ReadString("MatineCode", "RD-XS40"));
    LineBsAnalog = r.ReadInteger("LineBsAnalog", LineBsAnalog);
    LineBsDigital = r.ReadInteger("LineBsDigital", LineBsDigital);
    LineCsAnalog = r.ReadInteger("LineCsAnalog", LineCsAnalog);
    LineCsDigital = r.ReadInteger("LineCsDigital", LineCsDigital);
    Port = r.ReadInteger("Port", Port);
    EnablePassword = r.ReadFlag("EnablePassword", EnablePassword);
    User = r.ReadString("User", User);
    Password = r.ReadString("Password", Password);
    RecMarkText = r.ReadString("RecMarkText", RecMarkText);
    RecMarkColor = StringToColor(r.ReadString("RecMarkColor", ColorToString(RecMarkColor)));
    TStringListEx lines;
    lines.SplitFields(r.ReadString("Channels", ""));
    Channels.ReadFrom(lines);
}

void TDataRdItem::WriteTo(TStringListEx& r) const {
    r.Clear();
    r.WriteString("Name", Name);
    r.WriteString("Host", Host);
    r.WriteString("MatineCode", MatineCode >= 0 && MatineCode < models_.Count()
                                    ? models_.Item(MatineCode).Name
                                    : SjisString());
    r.WriteInteger("LineBsAnalog", LineBsAnalog);
    r.WriteInteger("LineBsDigital", LineBsDigital);
    r.WriteInteger("LineCsAnalog", LineCsAnalog);
    r.WriteInteger("LineCsDigital", LineCsDigital);
    r.WriteInteger("Port", Port);
    r.WriteFlag("EnablePassword", EnablePassword);
    r.WriteString("User", User);
    r.WriteString("Password", Password);
    r.WriteString("RecMarkText", RecMarkText);
    r.WriteString("RecMarkColor", ColorToString(RecMarkColor));
    TStringListEx lines;
    Channels.WriteTo(lines);
    r.WriteString("Channels", lines.JoinFields());
}

void TDataRdItem::SetModelByName(std::string_view name) {
    int i = models_.IndexOfName(name);
    if (i >= 0) MatineCode = i;
}

SjisString TDataRdItem::ChannelText(const TConfigChannelItem& channel) const {
    const TDataChannelLineItem* line = Channels.FindByName(channel.Name);
    if (!line) return {};
    if (line->Line == 1001) return "SP" + std::to_string(channel.ChannelEx);
    return std::to_string(line->Line);
}

int TDataRdItem::ChannelListIndex(const TConfigChannelItem& channel) const {
    const TDataChannelLineItem* line = Channels.FindByName(channel.Name);
    return line ? line->LineXD : -1;
}

void TDataRdItem::Assign(const TDataRdItem& o) {
    if (&o == this) return;
    Channels.AssignFrom(o.Channels);
    Host = o.Host;
    MatineCode = o.MatineCode;
    Name = o.Name;
    LineBsAnalog = o.LineBsAnalog;
    LineBsDigital = o.LineBsDigital;
    LineCsAnalog = o.LineCsAnalog;
    LineCsDigital = o.LineCsDigital;
    EnablePassword = o.EnablePassword;
    Port = o.Port;
    User = o.User;
    Password = o.Password;
    RecMarkText = o.RecMarkText;
    RecMarkColor = o.RecMarkColor;
}

bool TDataRdItem::SameAs(const TDataRdItem& o) const {
    return Host == o.Host && MatineCode == o.MatineCode && Name == o.Name &&
           LineBsAnalog == o.LineBsAnalog && LineBsDigital == o.LineBsDigital &&
           LineCsAnalog == o.LineCsAnalog && LineCsDigital == o.LineCsDigital &&
           EnablePassword == o.EnablePassword && Port == o.Port && User == o.User &&
           Password == o.Password && RecMarkText == o.RecMarkText &&
           RecMarkColor == o.RecMarkColor && Channels.SameAs(o.Channels);
}

void SyncWithChannels(const TConfigChannelItems& channels, TDataChannelLineItems& lines) {
    TDataChannelLineItems old;
    old.AssignFrom(lines);
    lines.Clear();
    for (int i = 0; i < channels.Count(); ++i) {
        const TConfigChannelItem& ch = channels.Item(i);
        if (!ch.Visible) continue;
        TDataChannelLineItem& line = lines.Add();
        line.Name = ch.Name;
        if (const TDataChannelLineItem* kept = old.FindByName(ch.Name)) {
            line.Line = kept->Line;
            line.LineXD = kept->LineXD;
        }
    }
}

TDataRdItem& TDataRdItems::Add() {
    items_.push_back(std::make_unique<TDataRdItem>(models_));
    return *items_.back();
}

void TDataRdItems::Remove(int i) {
    if (i < 0 || i >= Count()) throw std::out_of_range("TDataRdItems::Delete");
    items_.erase(items_.begin() + i);
}

void TDataRdItems::Exchange(int a, int b) {
    std::swap(items_.at(static_cast<size_t>(a)), items_.at(static_cast<size_t>(b)));
}

void TDataRdItems::AssignFrom(const TDataRdItems& other) {
    if (&other == this) return;
    Clear();
    for (const auto& e : other.items_) Add().Assign(*e);
}

bool TDataRdItems::SameAs(const TDataRdItems& other) const {
    if (Count() != other.Count()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->SameAs(*other.items_[i])) return false;
    return true;
}

int TDataRdItems::ReadRecords(const std::vector<SjisString>& lines, size_t first) {
    // Read into a new list first: a bad record leaves the current list as it was.
    std::vector<std::unique_ptr<TDataRdItem>> read;
    for (size_t i = first; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        TStringListEx record;
        record.SplitFields(lines[i]);
        auto item = std::make_unique<TDataRdItem>(models_);
        item->ReadFrom(record);
        read.push_back(std::move(item));
    }
    items_ = std::move(read);
    return 4;
}

int TDataRdItems::ReadSection(const TStringListEx* section) {
    if (!section || section->ReadInteger("Version", -1) != kRdVersion) return 2;
    return ReadRecords(section->Lines, 1);
}

void TDataRdItems::WriteSection(TStringListEx& lines) const {
    lines.Clear();
    lines.WriteInteger("Version", kRdVersion);
    for (const auto& e : items_) {
        TStringListEx record;
        e->WriteTo(record);
        lines.Add(record.JoinFields());
    }
}

int TDataRdItems::LoadOldFile(const std::filesystem::path& folder) {
    if (!FileExistsNoCase(folder, "rdlist.txt")) return 1;
    TStringListEx file(ReadFileLines(FindFileNoCase(folder, "rdlist.txt")));
    if (file.TakeFirstInteger() != kRdVersion) return 2;
    return ReadRecords(file.Lines, 0);
}
