/*
 * Drives the settings wizard from whatever page it shows, either to a named page or through
 * "設定終了". Each turn it reads the page as wizardAt gives it and answers from WizardAnswers. It
 * presses Next only when the button is enabled. On pages that read from a guide site or the
 * recorder, it waits until the page moves on or an error shows. Every check goes through
 * WALK_REQUIRE, which logs the failed condition with the page and makes the walk return false.
 */
#pragma once
// Walks the settings wizard the way a user does: ticks, selections and typing, then
// "次へ >>", waiting where the wizard reads from the guide sites or the recorder.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "setup/channel_assignment.h"
#include "setup/setup_wizard.h"
#include "widget_support.h"

// Each field is used only when the walk is on its page.
struct WizardAnswers {
    // Every row not listed is left unticked.
    std::vector<int> kinds{0, 2};  // rows of the kind list: terrestrial, CS analogue
    QString area = "0013";
    // A negative entry counts from the end: with 40 channels, -1 ticks row 39.
    std::vector<int> channelRows{0, 1, -1};  // rows of the channel list ticked; -1 the last
    bool recorder = true;
    int model = 0;
    QString name = "Living";
    // Typed as it stands, even when empty; the rig fills it with the emulated recorder's loopback
    // address.
    QString address;  // typed on the address page
    QString port;     // typed on the port page; empty: left as shown
    // False answers no on the login question, so the login page is never reached.
    bool login = false;
    QString user = "TOSHIBA";
    QString password = "secret";
    // Looked up with findData, so this is an item's data value and not a row number.
    int terrestrialLine = 4;  // value chosen for the first terrestrial row
    int csAnalogInput = 201;  // "set all" of the CS analogue page
};

// "page" or "page/part page".
inline QString wizardAt(const SetupWizard& w) {
    // A page without a part page gives its name alone, as "TabSheetRdUsed". Otherwise both names
    // are joined, as "TabSheetRdDef/TabSheetUrl".
    return w.partPageName().isEmpty() ? w.pageName() : w.pageName() + "/" + w.partPageName();
}

// Selecting all and pressing Backspace clears the edit, and each character is then sent as a key
// press. The edit reacts as to a user's typing, and empty text just clears it.
inline void typeInto(QLineEdit& edit, const QString& text) {
    edit.setFocus();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, text);
}

// Uses the `w` in scope for the page name, so it only works inside a function with a SetupWizard
// called w. It returns false from that function. The do/while lets it stand as one statement after
// an if.
#define WALK_REQUIRE(cond)                                                                     \
    do {                                                                                       \
        if (!(cond)) {                                                                         \
            qWarning("wizard walk: %s failed at %s (line %d)", #cond, qPrintable(wizardAt(w)), \
                     __LINE__);                                                                \
            return false;                                                                      \
        }                                                                                      \
    } while (0)

// Walks from the current page to the end (pressing "設定終了") or, with `stopAt`, until
// that page shows. False when something on the way was not as a user would find it.
inline bool walkWizard(SetupWizard& w, const WizardAnswers& a, const QString& stopAt = {}) {
    auto& next = child<QPushButton>(w, "BtnNext");
    auto press = [&]() {
        // A disabled Next is reported as a failure rather than clicked.
        if (!next.isEnabled()) return false;
        QTest::mouseClick(&next, Qt::LeftButton);
        return true;
    };
    // Each turn either answers a page and presses Next, or waits on a reading page and loops
    // again. After 60 turns the walk fails.
    for (int guard = 0; guard < 60; ++guard) {
        const QString at = wizardAt(w);
        // Checked before acting, so the stop page is left exactly as the wizard showed it.
        if (at == stopAt) return true;
        if (at == "TabSheetStart" || at == "TabSheetTvCh/TabSheetStart") {
            WALK_REQUIRE(press());
        } else if (at == "TabSheetTvCh/TabSheetChMode") {
            auto& kinds = child<QListWidget>(w, "ListKinds");
            for (int i = 0; i < kinds.count(); ++i)
                kinds.item(i)->setCheckState(
                    std::count(a.kinds.begin(), a.kinds.end(), i) ? Qt::Checked : Qt::Unchecked);
            WALK_REQUIRE(press());
        } else if (at == "TabSheetTvCh/TabSheetAdrGet") {
            auto& error = child<QLabel>(w, "LabelAreaStatus");
            // The wait ends when the wizard has left the page or the error label has appeared; an
            // error that appeared fails the walk.
            WALK_REQUIRE(
                QTest::qWaitFor([&] { return wizardAt(w) != at || !error.isHidden(); }, 15000));
            WALK_REQUIRE(error.isHidden());
        } else if (at == "TabSheetTvCh/TabSheetAdr") {
            typeInto(child<QLineEdit>(w, "EditAreaCode"), a.area);
            // Typing the code must select a row in the area list before Next is pressed.
            WALK_REQUIRE(child<QListWidget>(w, "ListAreas").currentRow() >= 0);
            WALK_REQUIRE(press());
        } else if (at == "TabSheetTvCh/TabSheetTvChGet") {
            auto& error = child<QLabel>(w, "LabelChannelStatus");
            WALK_REQUIRE(
                QTest::qWaitFor([&] { return wizardAt(w) != at || !error.isHidden(); }, 30000));
            WALK_REQUIRE(error.isHidden());
        } else if (at == "TabSheetTvCh/TabSheetTvCh") {
            auto& list = child<QListWidget>(w, "ListChannels");
            // There must be at least as many channels as rows to tick; a negative row is then
            // turned into an index from the end.
            WALK_REQUIRE(list.count() >= static_cast<int>(a.channelRows.size()));
            for (int row : a.channelRows)
                list.item(row < 0 ? list.count() + row : row)->setCheckState(Qt::Checked);
            WALK_REQUIRE(press());
        } else if (at == "TabSheetRdUsed") {
            child<QRadioButton>(w, a.recorder ? "RadioRdYes" : "RadioRdNo").setChecked(true);
            WALK_REQUIRE(press());
        } else if (at == "TabSheetRdDef/TabSheetModel") {
            auto& models = child<QListWidget>(w, "ListModels");
            WALK_REQUIRE(a.model < models.count());
            // Clicks the middle of the item in the viewport, as a user would, instead of setting
            // the current row.
            QTest::mouseClick(models.viewport(), Qt::LeftButton, {},
                              models.visualItemRect(models.item(a.model)).center());
            WALK_REQUIRE(models.currentRow() == a.model);
            WALK_REQUIRE(press());
        } else if (at == "TabSheetRdDef/TabSheetName") {
            typeInto(child<QLineEdit>(w, "EditName"), a.name);
            WALK_REQUIRE(press());
        } else if (at == "TabSheetRdDef/TabSheetUrl") {
            typeInto(child<QLineEdit>(w, "EditHost"), a.address);
            WALK_REQUIRE(press());
        } else if (at == "TabSheetRdDef/TabSheetPort") {
            // An empty answer leaves the port the page already shows.
            if (!a.port.isEmpty()) typeInto(child<QLineEdit>(w, "EditPort"), a.port);
            WALK_REQUIRE(press());
        } else if (at == "TabSheetRdDef/TabSheetIDPassUse") {
            QTest::mouseClick(&child<QRadioButton>(w, a.login ? "RadioIdYes" : "RadioIdNo"),
                              Qt::LeftButton);
            WALK_REQUIRE(press());
        } else if (at == "TabSheetRdDef/TabSheetIDPass") {
            typeInto(child<QLineEdit>(w, "EditUser"), a.user);
            typeInto(child<QLineEdit>(w, "EditPassword"), a.password);
            WALK_REQUIRE(press());
        } else if (at == "TabSheetRdCh/TabSheetStart") {
            auto& retry = child<QPushButton>(w, "BtnRdRetry");
            WALK_REQUIRE(
                QTest::qWaitFor([&] { return next.isEnabled() || !retry.isHidden(); }, 30000));
            WALK_REQUIRE(press());
        } else if (at == "TabSheetRdCh/TabSheetTvSel") {
            auto& panel = child<ChannelAssignmentPanel>(w, "PanelTv");
            WALK_REQUIRE(panel.rowCount() > 0);
            panel.editRow(0);
            QComboBox& drop = panel.dropDown();
            // The value must be among the dropdown's items before its index is used.
            WALK_REQUIRE(drop.findData(a.terrestrialLine) >= 0);
            // Emitting activated with the item's index stands for the user picking it.
            emit drop.activated(drop.findData(a.terrestrialLine));
            WALK_REQUIRE(press());
        } else if (at == "TabSheetRdCh/TabSheetCsASel") {
            // A null box fails the walk before it is used.
            QComboBox* all = child<ChannelAssignmentPanel>(w, "PanelCsAnalog").setAllBox(1);
            WALK_REQUIRE(all);
            emit all->activated(all->findData(a.csAnalogInput));
            WALK_REQUIRE(press());
        } else if (at == "TabSheetRdCh/TabSheetCsDSel" || at == "TabSheetRdCh/TabSheetBsDSel") {
            // These pages are passed as they are shown.
            WALK_REQUIRE(press());
        } else if (at == "TabSheetStop") {
            auto& finish = child<QPushButton>(w, "BtnFinish");
            WALK_REQUIRE(finish.isEnabled());
            QTest::mouseClick(&finish, Qt::LeftButton);
            // Returns as soon as "設定終了" is clicked; the dialog's result is left for the caller to
            // check.
            return true;
        } else {
            // The negated string literal is always false, so any page not handled above fails with
            // its name in the warning.
            WALK_REQUIRE(!"a page the walk does not know");
        }
    }
    WALK_REQUIRE(!"too many pages");
    return false;
}
