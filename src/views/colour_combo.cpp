/*
 * Draws every entry of the colour box as a swatch: each item is an empty text entry, the delegate
 * paints each row's swatch from the fixed colour table by row number, and paintEvent paints the
 * selected colour's swatch into the closed box. Colour and selection are linked only by position,
 * since colour() maps the current index into the table and setColour searches the table for an
 * index. For that to work, the items must match the table in count and order, and fill keeps it
 * so.
 */
#include "views/colour_combo.h"

#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

// The low byte is red, the next byte green and the third blue: 0x0000FF gives QColor(255, 0, 0)
// and 0xFF0000 gives QColor(0, 0, 255).
QColor toQColor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// White cell, then a black-outlined swatch from (left + 2, top + 2) to (left + 34, top + 15).
void paintSwatch(QPainter& painter, const QRect& cell, Colour colour) {
    painter.save();
    painter.fillRect(cell, Qt::white);
    const QRect swatch(QPoint(cell.left() + 2, cell.top() + 2),
                       QPoint(cell.left() + 34, cell.top() + 15));
    painter.setPen(Qt::black);
    painter.setBrush(toQColor(colour));
    // Shrinking the rect by one pixel on the right and bottom keeps the stroked outline inside the
    // corners given above.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.restore();
}

class SwatchDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base paint is never called, so a row shows only its swatch plus, when selected, a
    // two-pixel highlight frame inset by one pixel; a row outside the table draws nothing.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        if (row < 0 || row >= static_cast<int>(ColourCombo::colours().size())) return;
        paintSwatch(*painter, option.rect, ColourCombo::colours()[static_cast<size_t>(row)]);
        if (option.state & QStyle::State_Selected) {
            painter->save();
            painter->setPen(QPen(option.palette.highlight().color(), 2));
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
            painter->restore();
        }
    }
    // 40 by 18 leaves room for the 33 by 14 swatch at its 2-pixel offset.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {40, 18};
    }
};

}  // namespace

const std::array<Colour, 8>& ColourCombo::colours() {
    static const std::array<Colour, 8> list{0x000000, 0x0000FF, 0x00FF00, 0x00FFFF,
                                            0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    return list;
}

ColourCombo::ColourCombo(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new SwatchDelegate(this));
    setFixedHeight(22);
    setMinimumWidth(60);
    fill();
}

void ColourCombo::fill() {
    clear();
    for (size_t i = 0; i < colours().size(); ++i) addItem(QString());
    // Index -1 leaves nothing selected, so colour() stays empty until setColour or the user picks
    // an entry.
    setCurrentIndex(-1);
}

std::optional<Colour> ColourCombo::colour() const {
    const int i = currentIndex();
    if (i < 0 || i >= static_cast<int>(colours().size())) return std::nullopt;
    return colours()[static_cast<size_t>(i)];
}

void ColourCombo::setColour(Colour colour) {
    for (size_t i = 0; i < colours().size(); ++i) {
        if (colours()[i] == colour) {
            setCurrentIndex(static_cast<int>(i));
            return;
        }
    }
}

void ColourCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The items carry no text anyway; clearing it here keeps the style from drawing any under the
    // swatch.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // With no selection only the empty frame is drawn.
    if (const std::optional<Colour> c = colour()) {
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, this);
        paintSwatch(painter, field, *c);
    }
}
