#pragma once
// The default main window: the guide, recorder and browser tabs, the time chart
// strip and the start page.

#include "app/main_window_base.h"

class QLabel;
class QTabWidget;
class TFrameWeb;
class TRdRecListView;

class TMainProForm final : public TShellForm {
    Q_OBJECT
public:
    // Creation runs the start-up; throws FileError when "define.ini" is missing.
    TMainProForm(const TPlatform& platform, std::filesystem::path fallbackFolder,
                 QWidget* parent = nullptr);
    ~TMainProForm() override;

    QTabWidget& PCtrl() { return *pCtrl_; }
    TFrameWeb& FrameWeb() { return *webFrame_; }
    // The reservations of every recorder ("ＲＤ本体").
    TRdRecListView& RdRecList() { return *rdRecList_; }
    QLabel& LabelTvCount() { return *labelTvCount_; }

    void SettingsAccepted(unsigned char changes) override;

    // Shows a web search: the start page gets the engine's image, the browser tab
    // opens the address and takes the focus.
    void ShowWebSearch(const SjisString& address, const SjisString& imageSource);

private:
    void BuildDesign();
    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    void RdListChanged(int rdIndex) override;
    void ItemVersionClick();

    QTabWidget* pCtrl_;
    QWidget* tabSheetTv_;
    QWidget* tabSheetRd_;
    QWidget* tabSheetWeb_;
    QWidget* panelRecSchedule_;
    std::unique_ptr<TFrameWeb> webFrame_;
    TRdRecListView* rdRecList_ = nullptr;
    QLabel* labelTvCount_ = nullptr;
};
