#include "ui/qt_text.h"

#include <QApplication>
#include <QStringList>

QString FromSjis(std::string_view sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }

SjisString ToSjis(const QString& text, size_t* replaced) {
    return Utf8ToSjis(text.toStdString(), replaced);
}

QString QJ(std::string_view utf8Literal) { return FromSjis(J(utf8Literal)); }

namespace {

QFont WithJapaneseFallback(QFont font) {
    QStringList families = font.families();
    if (families.isEmpty()) families << font.family();
    for (const char* face : {"IPAGothic", "IPAPGothic"})
        if (!families.contains(QString::fromLatin1(face))) families << QString::fromLatin1(face);
    font.setFamilies(families);
    return font;
}

}  // namespace

void InstallJapaneseFont() { QApplication::setFont(WithJapaneseFallback(QApplication::font())); }

QFont FormFont(int pixelSize) {
    QFont font = WithJapaneseFallback(QApplication::font());
    font.setPixelSize(pixelSize);
    return font;
}
