#pragma once
// The simple main window ("-e"): one programme list with a filter bar, the
// reservation list and the start page.

#include "app/shell_form.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TMainForm final : public TShellForm {
    Q_OBJECT
public:
    // Creation runs the start-up; throws FileError when "define.ini" is missing.
    TMainForm(const TPlatform& platform, std::filesystem::path fallbackFolder,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    QTabWidget& PCtrl() { return *pCtrl_; }
    // A line of the operation log: "hh:mm:ss|text".
    void AppendDebugLog(const SjisString& text);

private:
    void BuildDesign();
    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    void FillCombos();

    QTabWidget* pCtrl_;
    QWidget* tabSheetTvList_;
    QWidget* tabSheetRdRecList_;
    QWidget* tabSheetLog_;
    QWidget* panelTvList_;
    QPlainTextEdit* memoComment_;
    QPlainTextEdit* memoDebugLog_;
    QPushButton* btnEnter_;
    QComboBox* cBoxJanru_;
    QComboBox* cBoxChannel_;
    QComboBox* cBoxTimeRect_;
    QComboBox* cBoxNewEnd_;
    QLineEdit* editSearch_;
};
