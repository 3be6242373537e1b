#pragma once
// A drop-down list of the eight mark colours, each drawn as a swatch (a recorder's
// "RecMarkColor").

#include <QComboBox>
#include <array>
#include <optional>

#include "records/recorders.h"

class ColourCombo final : public QComboBox {
    Q_OBJECT
public:
    explicit ColourCombo(QWidget* parent = nullptr);

    // The colours in list order: black, red, green, yellow, blue, magenta, cyan, white
    // (as 0x00BBGGRR).
    static const std::array<Colour, 8>& colours();

    // Clears and adds the eight entries (done at construction).
    void fill();
    // The colour at the selected position; none when nothing is selected.
    std::optional<Colour> colour() const;
    // Selects the first entry of that colour; a colour not in the list leaves the
    // selection as it is.
    void setColour(Colour colour);

protected:
    void paintEvent(QPaintEvent* event) override;
};
