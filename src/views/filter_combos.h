#pragma once
// The filter boxes both programme views share: each starts with its "all" entry (item
// data -1), the others carry the value the filter takes. Filling does not choose an
// entry and does not block the box's signals: callers decide both.

class ChannelTable;
class QComboBox;
class TimeBands;

// "全てのジャンル" and the recorder's eleven genres (data: the genre's position).
void fillGenreCombo(QComboBox& combo);
// "全てのチャンネル" and every visible channel (data: its index in the table).
void fillChannelCombo(QComboBox& combo, const ChannelTable& channels);
// "全て" and the time bands (data: the band's position).
void fillTimeBandCombo(QComboBox& combo, const TimeBands& bands);
// "全て", "新番組" (0), "最終回" (1).
void fillNewFinalCombo(QComboBox& combo);
