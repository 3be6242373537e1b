#include "ui/qt_text.h"

#include <QApplication>
#include <QStringList>

QString fromSjis(std::string_view sjis) { return QString::fromStdString(sjisToUtf8(sjis)); }

SjisString toSjis(const QString& text, size_t* replaced) {
    return utf8ToSjis(text.toStdString(), replaced);
}

QString qj(std::string_view utf8Literal) { return fromSjis(J(utf8Literal)); }

namespace {

QFont withJapaneseFallback(QFont font) {
    QStringList families = font.families();
    if (families.isEmpty()) families << font.family();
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
