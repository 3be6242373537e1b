#pragma once
// The attribute marks of a programme as coloured letters, shared by the list and the grid.

#include <QColor>
#include <QRect>

class QPainter;
class ProgrammeMarks;

// The background of mark `index` (0..12).
QColor markColour(int index);

// Draws the letters of the marks that are on, in table order, from (cell.left + x,
// cell.top + dy): each on its mark colour in white, or white on `highlight` when the
// row is selected. Returns x after the last letter.
int drawMarks(QPainter& painter, const QRect& cell, const ProgrammeMarks& marks, bool selected,
              const QColor& highlight, int dy = 0, int x = 0);
