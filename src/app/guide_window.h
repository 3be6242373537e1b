#pragma once
// The default main window: the guide, recorder and browser tabs, the time chart
// strip and the start page.

#include "app/main_window_base.h"

class QLabel;
class QTabWidget;
class BrowserPane;
class GuidePane;
class RecorderTab;
class TimeChart;

class GuideWindow final : public MainWindowBase {
    Q_OBJECT
public:
    // Creation runs the start-up; throws FileError when "define.ini" is missing.
    GuideWindow(const Platform& platform, std::filesystem::path fallbackFolder,
                QWidget* parent = nullptr);
    ~GuideWindow() override;

    QTabWidget& pCtrl() { return *pCtrl_; }
    BrowserPane& browserPane() { return *webFrame_; }
    // The guide frame of "番組表": filters, programme list and grid.
    GuidePane& guidePane() { return *guideFrame_; }
    // One page per recorder with its reservations ("ＲＤ本体").
    RecorderTab& recorderTab() { return *recorderTab_; }
    // The six hours around the selected programme or reservation (PanelRecSchedule).
    TimeChart& timeChart() { return *timeChart_; }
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
    void recorderListChanged(int recorderIndex) override;
    // The grid's channel columns as a start with the live channel table makes them.
    void reloadGridColumns();
    void itemTvListCfgClick();
    void itemTvSchConfigClick();
    void itemVersionClick();

    QTabWidget* pCtrl_;
    QWidget* tabSheetTv_;
    QWidget* tabSheetRecorder_;
    QWidget* tabSheetWeb_;
    QWidget* panelRecSchedule_;
    std::unique_ptr<BrowserPane> webFrame_;
    std::unique_ptr<GuidePane> guideFrame_;
    RecorderTab* recorderTab_ = nullptr;
    TimeChart* timeChart_ = nullptr;
    QLabel* labelTvCount_ = nullptr;
};
