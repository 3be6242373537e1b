#include "records/channel_table.h"

#include <algorithm>

#include "records/definitions_file.h"
#include "records/settings_file.h"
#include "base/files.h"

namespace {

constexpr int kChannelVersion = 3;

int kindRank(int kind) {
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

void TConfigChannelItem::readFrom(const TStringListEx& r) {
    name = r.readString("Name", name);
    channelTv = r.readInteger("ChannelTv", channelTv);
    visible = r.readFlag("Visible", visible);
    pageNo = r.readInteger("PageNo", pageNo);
    mode = r.readInteger("Mode", mode);
    adrNo = r.readString("AdrNo", adrNo);
    extendTime = r.readInteger("ExtendTime", extendTime);
    channelEx = r.readInteger("ChannelEx", channelEx);
    useTvGuide = r.readFlag("UseTvGuide", useTvGuide);
    useCsAnalog = r.readFlag("UseCsAnalog", useCsAnalog);
    useCsDigital = r.readFlag("UseCsDigital", useCsDigital);
    genreName = r.readString("GenreName", genreName);
    bsAnalog = r.readFlag("BsAnalog", bsAnalog);
}

void TConfigChannelItem::writeTo(TStringListEx& r) const {
    r.clear();
    r.writeString("Name", name);
    r.writeInteger("ChannelTv", channelTv);
    r.writeFlag("Visible", visible);
    r.writeInteger("PageNo", pageNo);
    r.writeInteger("Mode", mode);
    r.writeString("AdrNo", adrNo);
    r.writeInteger("ExtendTime", extendTime);
    r.writeInteger("ChannelEx", channelEx);
    r.writeFlag("UseTvGuide", useTvGuide);
    r.writeFlag("UseCsAnalog", useCsAnalog);
    r.writeFlag("UseCsDigital", useCsDigital);
    r.writeString("GenreName", genreName);
    r.writeFlag("BsAnalog", bsAnalog);
}

void TConfigChannelItem::assign(const TConfigChannelItem& o) {
    name = o.name;
    channelTv = o.channelTv;
    visible = o.visible;
    pageNo = o.pageNo;
    mode = o.mode;
    adrNo = o.adrNo;
    extendTime = o.extendTime;
    channelEx = o.channelEx;
    useTvGuide = o.useTvGuide;
    useCsAnalog = o.useCsAnalog;
    useCsDigital = o.useCsDigital;
    bsAnalog = o.bsAnalog;
    genreName = o.genreName;
}

bool TConfigChannelItem::sameStored(const TConfigChannelItem& o) const {
    return name == o.name && channelTv == o.channelTv && visible == o.visible &&
           pageNo == o.pageNo && mode == o.mode && adrNo == o.adrNo && extendTime == o.extendTime &&
           channelEx == o.channelEx && useTvGuide == o.useTvGuide && useCsAnalog == o.useCsAnalog &&
           useCsDigital == o.useCsDigital && bsAnalog == o.bsAnalog && genreName == o.genreName;
}

void TConfigChannelItem::mergeFrom(const TConfigChannelItem& d, int source) {
    if (source == kSourceTvGuide) {
        name = d.name;
        channelTv = d.channelTv;
        pageNo = d.pageNo;
        mode = d.mode;
        adrNo = d.adrNo;
        channelEx = d.channelEx;
        useTvGuide = 1;
        if (genreName.empty()) genreName = d.genreName;
        bsAnalog = (d.channelTv == 3 || d.channelTv == 14 || d.channelTv == 17) ? 1 : 0;
    } else if (source == kSourceCsAnalog || source == kSourceCsDigital) {
        name = d.name;
        channelEx = d.channelEx;
        mode = d.mode;
        genreName = d.genreName;
        if (source == kSourceCsAnalog)
            useCsAnalog = 1;
        else
            useCsDigital = 1;
    }
}

TConfigChannelItem& TConfigChannelItems::add() {
    items_.push_back(std::make_unique<TConfigChannelItem>());
    return *items_.back();
}

void TConfigChannelItems::assignFrom(const TConfigChannelItems& other) {
    if (&other == this) return;
    clear();
    for (const auto& e : other.items_) add().assign(*e);
}

bool TConfigChannelItems::sameAs(const TConfigChannelItems& other) const {
    if (count() != other.count()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!items_[i]->sameStored(*other.items_[i])) return false;
    return true;
}

TConfigChannelItem* TConfigChannelItems::findByNumber(const TConfigChannelItem& entry) {
    if (entry.channelEx == -1) return nullptr;
    return findByKey(entry.channelEx, entry.mode);
}

TConfigChannelItem* TConfigChannelItems::findByKey(int number, int kind) {
    for (auto& e : items_)
        if (e->channelEx == number && e->mode == kind) return e.get();
    return nullptr;
}

TConfigChannelItem* TConfigChannelItems::findByNameAndKind(const TConfigChannelItem& entry) {
    for (auto& e : items_)
        if (e->mode == entry.mode && e->name == entry.name) return e.get();
    return nullptr;
}

void TConfigChannelItems::mergeDiscovered(const TConfigChannelItems& discovered, int source) {
    if (&discovered == this) return;
    for (const auto& d : discovered.items_) {
        TConfigChannelItem* target = findByNumber(*d);
        if (!target) target = &add();
        target->mergeFrom(*d, source);
    }
}

bool TConfigChannelItems::hasVisible(SjisString& message) const {
    for (const auto& e : items_)
        if (e->visible) return true;
    message = J("表示チャンネルを必ず１件以上選択してください。");
    return false;
}

void TConfigChannelItems::resetRuntime() {
    for (auto& e : items_) {
        e->readerMark = -1;
        e->seen = 0;
    }
}

void TConfigChannelItems::numberAndSort() {
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->sortPosition = static_cast<int>(i);
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
        int ra = kindRank(a->mode), rb = kindRank(b->mode);
        return ra != rb ? ra < rb : a->sortPosition < b->sortPosition;
    });
}

int TConfigChannelItems::appendRecords(const std::vector<SjisString>& lines, size_t first) {
    // Read everything first, so a failure part-way leaves the table as it was.
    std::vector<std::unique_ptr<TConfigChannelItem>> read;
    for (size_t i = first; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        TStringListEx record;
        record.splitFields(lines[i]);
        auto item = std::make_unique<TConfigChannelItem>();
        item->readFrom(record);
        read.push_back(std::move(item));
    }
    for (auto& item : read) items_.push_back(std::move(item));
    return 4;
}

int TConfigChannelItems::readSection(const TStringListEx* section) {
    if (!section || section->readInteger("Version", -1) != kChannelVersion) return 2;
    return appendRecords(section->lines, 1);
}

void TConfigChannelItems::writeSection(TStringListEx& lines) const {
    lines.clear();
    lines.writeInteger("Version", kChannelVersion);
    for (const auto& e : items_) {
        TStringListEx record;
        e->writeTo(record);
        lines.add(record.joinFields());
    }
}

int TConfigChannelItems::loadOldFile(const std::filesystem::path& folder) {
    if (!fileExistsNoCase(folder, "channel.txt")) return 1;
    TStringListEx file(readFileLines(findFileNoCase(folder, "channel.txt")));
    if (file.takeFirstInteger() != kChannelVersion) return 2;
    return appendRecords(file.lines, 0);
}

void TDefineChannelItems::load(const TStringListKey& definitions) {
    items_.clear();
    const TStringListEx* section = definitions.section("ChannelEx");
    if (!section) return;
    for (const SjisString& line : section->lines) {
        if (line.empty()) continue;  // a blank line would shift the kinds after it
        TStringListEx fields;
        fields.splitFields(line);
        auto item = std::make_unique<TDefineChannelItem>();
        item->name = fields.takeFirstString();
        item->number = fields.takeFirstInteger();
        items_.push_back(std::move(item));
    }
}

void TDefineChannelItems::load(const TDataDef& definitions) { load(definitions.store()); }
