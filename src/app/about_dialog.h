#pragma once
// "バージョン情報": program name, version and the project's web address.

#include <QDialog>

class QLabel;

class TVersionForm final : public QDialog {
    Q_OBJECT
public:
    explicit TVersionForm(QWidget* parent = nullptr);
    TVersionForm(const TVersionForm&) = delete;
    TVersionForm& operator=(const TVersionForm&) = delete;

    static const char* const kWebAddress;
};
