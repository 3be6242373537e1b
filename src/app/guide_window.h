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

    QTabWidget& pCtrl() { return *pCtrl_; }
    TFrameWeb& frameWeb() { return *webFrame_; }
    // The reservations of every recorder ("ＲＤ本体").
    TRdRecListView& rdRecList() { return *rdRecList_; }
    QLabel& labelTvCount() { return *labelTvCount_; }

    void settingsAccepted(unsigned char changes) override;

    // Shows a web search: the start page gets the engine's image, the browser tab
    // opens the address and takes the focus.
    void showWebSearch(const SjisString& address, const SjisString& imageSource);

private:
    void buildDesign();
    void formCreate();
    void formShow() override;
    void formClose() override;
    void rdListChanged(int rdIndex) override;
    void itemVersionClick();

    QTabWidget* pCtrl_;
    QWidget* tabSheetTv_;
    QWidget* tabSheetRd_;
    QWidget* tabSheetWeb_;
    QWidget* panelRecSchedule_;
    std::unique_ptr<TFrameWeb> webFrame_;
    TRdRecListView* rdRecList_ = nullptr;
    QLabel* labelTvCount_ = nullptr;
};
