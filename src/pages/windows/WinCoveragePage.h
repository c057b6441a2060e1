// CWinCoveragePage: the Coverage page of the Windows sheet: besides its fields, after a run,
// the table of levels and their pages with counts (a column heading sorts it), the pack's
// problems under it, and beside them the selected page's picture, its own pixels or with the
// pack; Open report opens the HTML report. While a result is shown, the pack's folders are
// watched and the result follows their changes. After a restart the last run's table comes back.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pages/windows/WinCoveragePicture.h"
#include "pages/windows/WinPage.h"

namespace ostrake {

class CWinCoveragePage : public CWinPage {
public:
    explicit CWinCoveragePage(CSettingsStore& settings);
    ~CWinCoveragePage() override;

protected:
    void OnInitPage() override;
    void Layout(int width, int height) override;
    void OnCommand(int id, int code) override;
    bool OnControlNotify(NMHDR& header, LRESULT& result) override;
    INT_PTR OnOtherMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void AfterRun(OperationStatus status) override;
    void OnLastResultChanged() override;

private:
    // A row of the table: a level, or one of its pages.
    struct CRow {
        std::size_t level;
        std::size_t page;  // index into the level's pages; npos for the level's own row
    };

    void ShowResult();
    // Makes the sheet large enough for the results (as far as the screen has room).
    void GrowForResults();
    void FillTable();
    void OnSelectionChanged();
    void Watch();
    void StopWatching();
    void OnWatchTimer();

    HWND m_openReport = nullptr;
    HWND m_table = nullptr;
    HWND m_problemsTitle = nullptr;
    HWND m_problems = nullptr;
    HWND m_original = nullptr;
    HWND m_withPack = nullptr;
    std::unique_ptr<CWinCoveragePicture> m_picture;
    std::vector<CRow> m_rows;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    // The pack's folders while a result is shown, each with its change notification.
    std::vector<std::pair<std::string, HANDLE>> m_watched;
    std::set<std::string> m_changed;
};

}  // namespace ostrake
