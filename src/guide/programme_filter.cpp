/*
 * Keeps the five conditions of one guide view's filter and tests programmes against them. Each
 * setter stores a new value and raises onChange only when the value differs, while reset puts
 * everything back to "any" silently. accepts rejects at the first condition that fails.
 */
#include "guide/programme_filter.h"

#include "base/sjis_text.h"
#include "records/genres.h"
#include "records/programme.h"

ProgrammeFilter::ProgrammeFilter(const GenreMap& genres, const TimeBands& timeBands)
    : genres_(genres), timeBands_(timeBands) {}

void ProgrammeFilter::changed() {
    if (onChange) onChange(*this);
}

void ProgrammeFilter::setGenreNo(int value) {
    if (value == genreNo_) return;
    genreNo_ = value;
    changed();
}

void ProgrammeFilter::setChannelIndex(int value) {
    if (value == channelIndex_) return;
    channelIndex_ = value;
    changed();
}

void ProgrammeFilter::setTimeBandIndex(int value) {
    if (value == timeBandIndex_) return;
    timeBandIndex_ = value;
    changed();
}

void ProgrammeFilter::setKeyword(const SjisString& value) {
    if (value == keyword_) return;
    keyword_ = value;
    changed();
}

void ProgrammeFilter::setNewOrFinal(int value) {
    if (value == newOrFinal_) return;
    newOrFinal_ = value;
    changed();
}

void ProgrammeFilter::reset() {
    genreNo_ = channelIndex_ = timeBandIndex_ = newOrFinal_ = -1;
    keyword_.clear();
}

bool ProgrammeFilter::accepts(const Programme& p) const {
    if (channelIndex_ != -1 && p.channel != channelIndex_) return false;
    // Values of newOrFinal other than 0 and 1 set no condition.
    if (newOrFinal_ == 0 && !p.status.value(MarkNewSeries)) return false;
    if (newOrFinal_ == 1 && !p.status.value(MarkFinal)) return false;
    // An index that names no band sets no condition.
    if (timeBandIndex_ >= 0 && timeBandIndex_ < timeBands_.count() &&
        !inTimeRect(p.dateTimeStart.hour, timeBands_.item(timeBandIndex_)))
        return false;
    // The genre condition compares the user's mapping of the programme's genre text, not the text
    // itself.
    if (genreNo_ != -1 && genres_.lookup(p.genreText) != genreNo_) return false;
    // The keyword matches in either the title or the comment, on Shift JIS character boundaries.
    if (!keyword_.empty() && !sjisContains(p.title, keyword_) && !sjisContains(p.comment, keyword_))
        return false;
    return true;
}
