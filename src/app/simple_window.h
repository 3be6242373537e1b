#pragma once
// The simple main window ("-e"): one programme list with a filter bar, the
// reservation list and the start page.

#include "app/main_window_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class ProgrammeListPanel;
class RecorderTabBar;

class SimpleWindow final : public MainWindowBase {
    Q_OBJECT
public:
    // Creation runs the start-up; throws FileError when "define.ini" is missing.
    SimpleWindow(const Platform& platform, std::filesystem::path fallbackFolder,
                 QWidget* parent = nullptr);
    ~SimpleWindow() override;

    QTabWidget& pCtrl() { return *pCtrl_; }
    // A line of the operation log: "hh:mm:ss|text".
    void appendDebugLog(const SjisString& text);
    // The reservations of every recorder or of one ("予約一覧").
    RecorderTabBar& recorderTabBar() { return *recorderTabBar_; }
    QLabel& labelTvCount() { return *labelTvCount_; }
    // The programme list of "番組一覧".
    ProgrammeListPanel& programmeList() { return *programmeList_; }

    void settingsAccepted(unsigned char changes) override;
    // "予約解除": after the user's confirmation, the selected reservation's recorder
    // starts deleting it.
    void bBtnRecDelClick();
    // "予約する" and an activated row: the list's selected programme on recorder 0.
    void reserveSelected();
    // "予約変更": the selected reservation's detail is read, then it is changed.
    void bBtnRecChangeClick();

private:
    void buildDesign();
    void formCreate();
    void formShow() override;
    void formClose() override;
    void recorderListChanged(int recorderIndex) override;
    void fillCombos();
    void fillChannelCombo();
    void recSelectionChanged();
    void hookFilterBar();

    QTabWidget* pCtrl_;
    QWidget* tabSheetTvList_;
    QWidget* tabSheetRdRecList_;
    QWidget* tabSheetLog_;
    QWidget* panelTvList_;
    QPlainTextEdit* memoComment_;
    QPlainTextEdit* memoDebugLog_;
    QPushButton* btnEnter_;
    QComboBox* cBoxGenre_;
    QComboBox* cBoxChannel_;
    QComboBox* cBoxTimeRect_;
    QComboBox* cBoxNewEnd_;
    QLineEdit* editSearch_;
    QPushButton* bBtnRecDel_;
    QPushButton* bBtnRecChange_;
    QWidget* panelRdRecList_;
    RecorderTabBar* recorderTabBar_ = nullptr;
    QLabel* labelTvCount_ = nullptr;
    ProgrammeListPanel* programmeList_ = nullptr;
};
