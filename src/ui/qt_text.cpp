/*
 * Converts text between CP932 and QString through UTF-8, and gives the application and its forms a
 * Japanese fallback font and Qt's Japanese translations.
 */
#include "ui/qt_text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

QString fromSjis(std::string_view sjis) { return QString::fromStdString(sjisToUtf8(sjis)); }

SjisString toSjis(const QString& text, size_t* replaced) {
    return utf8ToSjis(text.toStdString(), replaced);
}

// The literal is first turned into CP932 by J, then back into a QString.
QString qj(std::string_view utf8Literal) { return fromSjis(J(utf8Literal)); }

namespace {

QFont withJapaneseFallback(QFont font) {
    QStringList families = font.families();
    if (families.isEmpty()) families << font.family();
    // The Japanese faces are appended after the existing ones, so they supply only the glyphs the
    // earlier faces lack.
    for (const char* face : {"IPAGothic", "IPAPGothic"})
        if (!families.contains(QString::fromLatin1(face))) families << QString::fromLatin1(face);
    font.setFamilies(families);
    return font;
}

}  // namespace

void installJapaneseFont() { QApplication::setFont(withJapaneseFallback(QApplication::font())); }

QFont formFont(int pixelSize) {
    QFont font = withJapaneseFallback(QApplication::font());
    font.setPixelSize(pixelSize);
    return font;
}

bool installJapaneseTranslations() {
    // The translator is parented to the application, so it lives as long as the application. On a
    // failed load it is deleted here.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
