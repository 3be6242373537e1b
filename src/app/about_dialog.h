#pragma once
// "バージョン情報": program name, version and the project's web address.

#include <QDialog>

class QLabel;

class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    AboutDialog(const AboutDialog&) = delete;
    AboutDialog& operator=(const AboutDialog&) = delete;

    static const char* const kWebAddress;
};
