#include "records/channel_table.h"

#include <algorithm>

#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "base/files.h"

namespace {

constexpr int kChannelVersion = 3;

int KindRank(int kind) {
    switch (kind) {
        case kKindTerrestrial:
            return 0;
        case kKindBsDigital:
            return 1;
        case kKindCsAnalog:
            return 2;
        case kKindCsDigital:
            return 3;
        default:
            return 4;  // outside the table: after every known kind
    }
}

}  // namespace

void TConfigChannelItem::ReadFrom(const TStringListEx& r) {
    Name = r.ReadString("Name", Name);
    ChannelTv = r.ReadInteger("ChannelTv", ChannelTv);
    Visible = r.ReadFlag("Visible", Visible);
    PageNo = r.ReadInteger("PageNo", PageNo);
    Mode = r.ReadInteger("Mode", Mode);
    AdrNo = r.ReadString("AdrNo", AdrNo);
    ExtendTime = r.ReadInteger("ExtendTime", ExtendTime);
    ChannelEx = r.ReadInteger("ChannelEx", ChannelEx);
    UseTvGuide = r.ReadFlag("UseTvGuide", UseTvGuide);
    UseCsAnalog = r.ReadFlag("UseCsAnalog", UseCsAnalog);
    UseCsDigital = r.ReadFlag("UseCsDigital", UseCsDigital);
    GenreName = r.ReadString("GenreName", GenreName);
    BsAnalog = r.ReadFlag("BsAnalog", BsAnalog);
}

void TConfigChannelItem::WriteTo(TStringListEx& r) const {
    r.Clear();
    r.WriteString("Name", Name);
    r.WriteInteger("ChannelTv", ChannelTv);
    r.WriteFlag("Visible", Visible);
    r.WriteInteger("PageNo", PageNo);
    r.WriteInteger("Mode", Mode);
    r.WriteString("AdrNo", AdrNo);
    r.WriteInteger("ExtendTime", ExtendTime);
    r.WriteInteger("ChannelEx", ChannelEx);
    r.WriteFlag("UseTvGuide", UseTvGuide);
    r.WriteFlag("UseCsAnalog", UseCsAnalog);
    r.WriteFlag("UseCsDigital", UseCsDigital);
    r.WriteString("GenreName", GenreName);
    r.WriteFlag("BsAnalog", BsAnalog);
}

void TConfigChannelItem::Assign(const TConfigChannelItem& o) {
    Name = o.Name;
    ChannelTv = o.ChannelTv;
    Visible = o.Visible;
    PageNo = o.PageNo;
    Mode = o.Mode;
    AdrNo = o.AdrNo;
    ExtendTime = o.ExtendTime;
    ChannelEx = o.ChannelEx;
    UseTvGuide = o.UseTvGuide;
    UseCsAnalog = o.UseCsAnalog;
    UseCsDigital = o.UseCsDigital;
    BsAnalog = o.BsAnalog;
    GenreName = o.GenreName;
}

bool TConfigChannelItem::SameStored(const TConfigChannelItem& o) const {
    return Name == o.Name && ChannelTv == o.ChannelTv && Visible == o.Visible &&
           PageNo == o.PageNo && Mode == o.Mode && AdrNo == o.AdrNo && ExtendTime == o.ExtendTime &&
           ChannelEx == o.ChannelEx && UseTvGuide == o.UseTvGuide && UseCsAnalog == o.UseCsAnalog &&
           UseCsDigital == o.UseCsDigital && BsAnalog == o.BsAnalog && GenreName == o.GenreName;
}

void TConfigChannelItem::MergeFrom(const TConfigChannelItem& d, int source) {
    if (source == kSourceTvGuide) {
        Name = d.Name;
        ChannelTv = d.ChannelTv;
        PageNo = d.PageNo;
        Mode = d.Mode;
        AdrNo = d.AdrNo;
        ChannelEx = d.ChannelEx;
        UseTvGuide = 1;
        if (GenreName.empty()) GenreName = d.GenreName;
        BsAnalog = (d.ChannelTv == 3 || d.ChannelTv == 14 || d.ChannelTv == 17) ? 1 : 0;
    } else if (source == kSourceCsAnalog || source == kSourceCsDigital) {
        Name = d.Name;
        ChannelEx = d.ChannelEx;
        Mode = d.Mode;
        GenreName = d.GenreName;
        if (source == kSourceCsAnalog)
            UseCsAnalog = 1;
        else
            UseCsDigital = 1;
    }
}

TConfigChannelItem& TConfigChannelItems::Add() {
    items_.push_back(std::make_unique<TConfigChannelItem>());
    return *items_.back();
}

void TConfigChannelItems::AssignFrom(const TConfigChannelItems& other) {
    if (&other == this) return;
    Clear();
    for (const auto& e : other.items_) Add().Assign(*e);
}

bool TConfigChannelItems::SameAs(const TConfigChannelItems& other) const {
    if (Count() != other.Count()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->SameStored(*other.items_[i])) return false;
    return true;
}

TConfigChannelItem* TConfigChannelItems::FindByNumber(const TConfigChannelItem& entry) {
    if (entry.ChannelEx == -1) return nullptr;
    return FindByKey(entry.ChannelEx, entry.Mode);
}

TConfigChannelItem* TConfigChannelItems::FindByKey(int number, int kind) {
    for (auto& e : items_)
        if (e->ChannelEx == number && e->Mode == kind) return e.get();
    return nullptr;
}

TConfigChannelItem* TConfigChannelItems::FindByNameAndKind(const TConfigChannelItem& entry) {
    for (auto& e : items_)
        if (e->Mode == entry.Mode && e->Name == entry.Name) return e.get();
    return nullptr;
}

void TConfigChannelItems::MergeDiscovered(const TConfigChannelItems& discovered, int source) {
    if (&discovered == this) return;
    for (const auto& d : discovered.items_) {
        TConfigChannelItem* target = FindByNumber(*d);
        if (!target) target = &Add();
        target->MergeFrom(*d, source);
    }
}

bool TConfigChannelItems::HasVisible(SjisString& message) const {
    for (const auto& e : items_)
        if (e->Visible) return true;
    message = J("表示チャンネルを必ず１件以上選択してください。");
    return false;
}

void TConfigChannelItems::ResetRuntime() {
    for (auto& e : items_) {
        e->ReaderMark = -1;
        e->Seen = 0;
    }
}

void TConfigChannelItems::NumberAndSort() {
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->SortPosition = static_cast<int>(i);
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
        int ra = KindRank(a->Mode), rb = KindRank(b->Mode);
        return ra != rb ? ra < rb : a->SortPosition < b->SortPosition;
    });
}

int TConfigChannelItems::AppendRecords(const std::vector<SjisString>& lines, size_t first) {
    // Read everything first, so a failure part-way leaves the table as it was.
    std::vector<std::unique_ptr<TConfigChannelItem>> read;
    for (size_t i = first; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        TStringListEx record;
        record.SplitFields(lines[i]);
        auto item = std::make_unique<TConfigChannelItem>();
        item->ReadFrom(record);
        read.push_back(std::move(item));
    }
    for (auto& item : read) items_.push_back(std::move(item));
    return 4;
}

int TConfigChannelItems::ReadSection(const TStringListEx* section) {
    if (!section || section->ReadInteger("Version", -1) != kChannelVersion) return 2;
    return AppendRecords(section->Lines, 1);
}

void TConfigChannelItems::WriteSection(TStringListEx& lines) const {
    lines.Clear();
    lines.WriteInteger("Version", kChannelVersion);
    for (const auto& e : items_) {
        TStringListEx record;
        e->WriteTo(record);
        lines.Add(record.JoinFields());
    }
}

int TConfigChannelItems::LoadOldFile(const std::filesystem::path& folder) {
    if (!FileExistsNoCase(folder, "channel.txt")) return 1;
    TStringListEx file(ReadFileLines(FindFileNoCase(folder, "channel.txt")));
    if (file.TakeFirstInteger() != kChannelVersion) return 2;
    return AppendRecords(file.Lines, 0);
}

void TDefineChannelItems::Load(const TStringListKey& definitions) {
    items_.clear();
    const TStringListEx* section = definitions.Section("ChannelEx");
    if (!section) return;
    for (const SjisString& line : section->Lines) {
        if (line.empty()) continue;  // a blank line would shift the kinds after it
        TStringListEx fields;
        fields.SplitFields(line);
        auto item = std::make_unique<TDefineChannelItem>();
        item->Name = fields.TakeFirstString();
        item->Number = fields.TakeFirstInteger();
        items_.push_back(std::move(item));
    }
}

void TDefineChannelItems::Load(const TDataDef& definitions) { Load(definitions.Store()); }
