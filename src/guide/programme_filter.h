#pragma once
// The programme filter of a guide view: genre, channel, time band, keyword, new or final.

#include <functional>

#include "base/text_encoding.h"

class GenreMap;
class TimeBands;
class Programme;

// The programme filter of one view. Every condition at its "any" value accepts all.
class ProgrammeFilter final {
public:
    // `genres` is the user's genre mapping, `timeBands` the time band table.
    ProgrammeFilter(const GenreMap& genres, const TimeBands& timeBands);
    ProgrammeFilter(const ProgrammeFilter&) = delete;
    ProgrammeFilter& operator=(const ProgrammeFilter&) = delete;

    // Raised by the setters only when a value really changed.
    std::function<void(ProgrammeFilter& filter)> onChange;

    int genreNo() const { return genreNo_; }                // recorder genre, -1 any
    int channelIndex() const { return channelIndex_; }      // channel table index, -1 any
    int timeBandIndex() const { return timeBandIndex_; }    // time band index, -1 any
    const SjisString& keyword() const { return keyword_; }  // empty: any
    int newOrFinal() const { return newOrFinal_; }          // -1 any, 0 new series, 1 final episode

    void setGenreNo(int value);
    void setChannelIndex(int value);
    void setTimeBandIndex(int value);
    void setKeyword(const SjisString& value);
    void setNewOrFinal(int value);
    // Everything back to "any", without raising onChange.
    void reset();

    bool accepts(const Programme& programme) const;

private:
    void changed();

    const GenreMap& genres_;
    const TimeBands& timeBands_;
    int genreNo_ = -1;
    int channelIndex_ = -1;
    int timeBandIndex_ = -1;
    SjisString keyword_;
    int newOrFinal_ = -1;
};
