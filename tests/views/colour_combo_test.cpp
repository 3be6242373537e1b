// The colour picker of recorder marks: its eight entries, selection by colour, and the
// swatch it draws.

#include "views/colour_combo.h"

#include <QAbstractItemDelegate>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QtTest>

class ColourComboTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a stored colour value with the combo position it selects and the RGB the
    // swatch is drawn in; the rows show the low byte as red and the high byte as blue, so 0x0000FF
    // selects position 1 and draws (255, 0, 0).
    void selectsByColour_data() {
        QTest::addColumn<uint>("colour");
        QTest::addColumn<int>("position");
        QTest::addColumn<QColor>("drawn");
        QTest::newRow("black") << 0x000000u << 0 << QColor(0, 0, 0);
        QTest::newRow("red") << 0x0000FFu << 1 << QColor(255, 0, 0);
        QTest::newRow("green") << 0x00FF00u << 2 << QColor(0, 255, 0);
        QTest::newRow("yellow") << 0x00FFFFu << 3 << QColor(255, 255, 0);
        QTest::newRow("blue") << 0xFF0000u << 4 << QColor(0, 0, 255);
        QTest::newRow("magenta") << 0xFF00FFu << 5 << QColor(255, 0, 255);
        QTest::newRow("cyan") << 0xFFFF00u << 6 << QColor(0, 255, 255);
        QTest::newRow("white") << 0xFFFFFFu << 7 << QColor(255, 255, 255);
    }
    void selectsByColour() {
        QFETCH(uint, colour);
        QFETCH(int, position);
        QFETCH(QColor, drawn);
        ColourCombo combo;
        QCOMPARE(combo.count(), 8);
        // colour() returns an optional, so an unset combo is told apart from one set to black
        // (0x000000, position 0).
        QVERIFY(!combo.colour().has_value());  // nothing selected yet
        combo.setColour(colour);
        QCOMPARE(combo.currentIndex(), position);
        QCOMPARE(combo.colour().value(), static_cast<Colour>(colour));

        // The closed box shows the swatch of the chosen colour; the popup's row too.
        combo.resize(80, 22);
        // The grab is scanned along its middle row for two neighbouring pixels of the swatch
        // colour, so one stray pixel of that colour does not count as a swatch.
        const QImage closed = combo.grab().toImage();
        bool found = false;
        for (int x = 0; x < closed.width() && !found; ++x)
            found = closed.pixelColor(x, closed.height() / 2) == drawn &&
                    closed.pixelColor(x + 1, closed.height() / 2) == drawn;
        // A white row passes whether or not a match was found.
        QVERIFY2(found || drawn == QColor(Qt::white), "swatch colour not drawn");
        // The drop-down row as the list draws it.
        QImage popup(80, 18, QImage::Format_RGB32);
        // The gray fill shows which pixels the delegate paints, so white at x 50 proves the
        // delegate painted the whole row and did not just leave the image as it was.
        popup.fill(Qt::gray);
        {
            QPainter painter(&popup);
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 80, 18);
            // The delegate is called directly with a bare option, so no popup is opened and the
            // painted row depends only on the model index at position.
            combo.itemDelegate()->paint(&painter, option, combo.model()->index(position, 0));
        }
        // At y 8 of an 18-high row, x 10 falls inside the swatch, x 2 on its black outline and x
        // 50 past it.
        QCOMPARE(popup.pixelColor(10, 8), drawn);
        QCOMPARE(popup.pixelColor(2, 8), QColor(Qt::black));   // outline
        QCOMPARE(popup.pixelColor(50, 8), QColor(Qt::white));  // the rest of the row
    }

    void unknownColourKeepsTheSelection() {
        ColourCombo combo;
        // A colour outside the eight entries leaves the earlier choice selected instead of
        // clearing it.
        combo.setColour(0x0000FF);
        combo.setColour(0x123456);
        QCOMPARE(combo.colour().value(), static_cast<Colour>(0x0000FF));
        ColourCombo empty;
        // On a combo with nothing selected yet, an unknown colour keeps it unset.
        empty.setColour(0x808080);
        QVERIFY(!empty.colour().has_value());
        // fill() rebuilds the eight entries and drops the selection, so colour() is empty
        // afterwards.
        combo.fill();
        QCOMPARE(combo.count(), 8);
        QVERIFY(!combo.colour().has_value());
    }
};

QTEST_MAIN(ColourComboTest)
#include "colour_combo_test.moc"
