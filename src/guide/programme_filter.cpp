#include "guide/programme_filter.h"

#include "base/sjis_text.h"
#include "records/genres.h"
#include "records/programme.h"

TDataSearchTv::TDataSearchTv(const TDataGenruItems& genres, const TDataTimeRectItems& timeBands)
    : genres_(genres), timeBands_(timeBands) {}

void TDataSearchTv::Changed() {
    if (OnChange) OnChange(*this);
}

void TDataSearchTv::SetGenreNo(int value) {
    if (value == genreNo_) return;
    genreNo_ = value;
    Changed();
}

void TDataSearchTv::SetChannelIndex(int value) {
    if (value == channelIndex_) return;
    channelIndex_ = value;
    Changed();
}

void TDataSearchTv::SetTimeBandIndex(int value) {
    if (value == timeBandIndex_) return;
    timeBandIndex_ = value;
    Changed();
}

void TDataSearchTv::SetKeyword(const SjisString& value) {
    if (value == keyword_) return;
    keyword_ = value;
    Changed();
}

void TDataSearchTv::SetNewOrFinal(int value) {
    if (value == newOrFinal_) return;
    newOrFinal_ = value;
    Changed();
}

void TDataSearchTv::Reset() {
    genreNo_ = channelIndex_ = timeBandIndex_ = newOrFinal_ = -1;
    keyword_.clear();
}

bool TDataSearchTv::Accepts(const TDataTvItem& p) const {
    if (channelIndex_ != -1 && p.Channel != channelIndex_) return false;
    if (newOrFinal_ == 0 && !p.Status.Value(MarkTalkFirst)) return false;
    if (newOrFinal_ == 1 && !p.Status.Value(MarkTalkLast)) return false;
    // An index that names no band sets no condition.
    if (timeBandIndex_ >= 0 && timeBandIndex_ < timeBands_.Count() &&
        !InTimeRect(p.DateTimeStart.Hou, timeBands_.Item(timeBandIndex_)))
        return false;
    if (genreNo_ != -1 && genres_.Lookup(p.GenruStr) != genreNo_) return false;
    if (!keyword_.empty() && !SjisContains(p.Title, keyword_) && !SjisContains(p.Comment, keyword_))
        return false;
    return true;
}

