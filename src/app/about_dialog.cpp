/*
 * Builds the fixed-size "バージョン情報" dialog: the program name in a large bold font, a row pairing the
 * version caption with the version number, the project web address as a clickable link, and a
 * default OK button that accepts the dialog. The widgets are stacked by a vertical layout, and the
 * dialog is then locked to that layout's size.
 */
#include "app/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_text.h"

const char* const AboutDialog::kWebAddress = "https://github.com/tavimora/tavimora";

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("VersionForm");
    setWindowTitle(qj("バージョン情報"));
    setFont(formFont(12));

    auto* name = new QLabel(QStringLiteral("Tavimora"), this);
    name->setObjectName("LabelName");
    QFont big = name->font();
    big.setPixelSize(20);
    big.setBold(true);
    name->setFont(big);
    auto* versionCaption = new QLabel(qj("バージョン"), this);
    versionCaption->setObjectName("LabelVersionCaption");
    // A program file without a version resource keeps the design text; ours has none.
    auto* version = new QLabel(QStringLiteral("0.27"), this);
    version->setObjectName("LabelVersion");
    auto* address = new QLabel(this);
    address->setObjectName("LabelAddress");
    // The address is used as both the link target and the link text, so the two cannot drift
    // apart; setOpenExternalLinks then lets a click open the system browser with no slot of ours.
    address->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(QLatin1String(kWebAddress)));
    address->setTextFormat(Qt::RichText);
    address->setOpenExternalLinks(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("BtnOk");
    // As the default button, OK also fires on Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(versionCaption);
    versionRow->addWidget(version);
    versionRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(versionRow);
    layout->addWidget(address);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The size is the layout's hint widened to at least 320 pixels, so a hint of 250x140 becomes
    // 320x140 while a wider hint is kept. The height always comes from the hint.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}
