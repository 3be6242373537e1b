#pragma once
// The one place where CP932 text meets QString: captions, message texts and
// anything a widget shows pass through here.

#include <QFont>
#include <QString>
#include <string_view>

#include "base/text_encoding.h"

// CP932 bytes -> QString. Invalid bytes show as U+FFFD.
QString fromSjis(std::string_view sjis);
// QString -> CP932. Characters CP932 lacks become "?"; `replaced` counts them.
SjisString toSjis(const QString& text, size_t* replaced = nullptr);
// A Japanese caption written in source: checked to be CP932 text like every
// other string the program keeps, then handed to Qt.
QString qj(std::string_view utf8Literal);

// Puts a Japanese face behind the application font, so that kana and kanji render
// even where the default face lacks them (message boxes and dialogs included).
void installJapaneseFont();
// The application font at `pixelSize`, with the same Japanese fallback.
QFont formFont(int pixelSize);
// Qt's own texts (Yes/No, file dialogs) in Japanese, from the system's Qt translations.
// Returns false when they are not installed; the windows then show Qt's English texts.
bool installJapaneseTranslations();
