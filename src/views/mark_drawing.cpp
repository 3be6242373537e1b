/*
 * Draws a programme's attribute marks as a row of letter boxes, each as wide as its letter in the
 * painter's current font. The colour and letter of each mark are looked up in the mark table by
 * index.
 */
#include "views/mark_drawing.h"

#include <QFontMetrics>
#include <QPainter>

#include "records/programme_marks.h"
#include "ui/qt_text.h"

QColor markColour(int index) {
    const std::uint32_t rgb = markDefinition(index).colour;
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

int drawMarks(QPainter& painter, const QRect& cell, const ProgrammeMarks& marks, bool selected,
              const QColor& highlight, int dy, int x) {
    const QFontMetrics metrics = painter.fontMetrics();
    for (int i = 0; i < ProgrammeMarks::count(); ++i) {
        if (!marks.value(i)) continue;
        const QString letter = fromSjis(markLetter(i));
        const int width = metrics.horizontalAdvance(letter);
        const QRect box(cell.left() + x, cell.top() + dy, width, cell.height() - 1);
        painter.fillRect(box, selected ? highlight : markColour(i));
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, letter);
        // Boxes sit side by side: letters 7 and 9 pixels wide, starting from x = 0, return 16.
        x += width;
    }
    return x;
}
