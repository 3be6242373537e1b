/*
 * Fills the shared filter boxes: each function clears the box, adds its "all" entry and then one
 * entry per value. A filter reads its value from the item data rather than from the box position.
 */
#include "views/filter_combos.h"

#include <QComboBox>

#include "records/channel_table.h"
#include "records/genres.h"
#include "records/recorder_models.h"
#include "ui/qt_text.h"

void fillGenreCombo(QComboBox& combo) {
    combo.clear();
    combo.addItem(qj("全てのジャンル"), -1);
    int genre = 0;
    // Data counts up from 0 in the order recorderGenreNames gives the names.
    for (const SjisString& name : recorderGenreNames()) combo.addItem(fromSjis(name), genre++);
}

void fillChannelCombo(QComboBox& combo, const ChannelTable& channels) {
    combo.clear();
    combo.addItem(qj("全てのチャンネル"), -1);
    for (int i = 0; i < channels.count(); ++i) {
        const Channel& channel = channels.item(i);
        // Hidden channels are skipped, but the data keeps the table index: with channel 1 hidden,
        // box position 2 holds channel 2 with data 2.
        if (channel.visible) combo.addItem(fromSjis(channel.name), i);
    }
}

void fillTimeBandCombo(QComboBox& combo, const TimeBands& bands) {
    combo.clear();
    combo.addItem(qj("全て"), -1);
    for (int i = 0; i < bands.count(); ++i) combo.addItem(fromSjis(bands.item(i).name), i);
}

void fillNewFinalCombo(QComboBox& combo) {
    combo.clear();
    combo.addItem(qj("全て"), -1);
    combo.addItem(qj("新番組"), 0);
    combo.addItem(qj("最終回"), 1);
}
