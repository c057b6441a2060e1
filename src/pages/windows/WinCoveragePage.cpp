/*
 * Shows the coverage held by m_model as a sortable table of levels and pages, a list of faults and
 * a picture of the selected page, and keeps them up to date while the pack folders change. A run,
 * a restore and a refresh each end in ShowResult, which fills everything anew, and then Watch. A
 * selected row reaches the picture through the table's notification, OnSelectionChanged and
 * m_rows, which maps table items to levels and pages. The picture is handed a pointer into the
 * model's result, so it is cleared or set again whenever that result is replaced.
 */
#include "pages/windows/WinCoveragePage.h"

#include <algorithm>

#include "pages/windows/WinDialogs.h"

namespace ostrake {

namespace {

// OnCommand tells the buttons apart by these ids and passes the ones it does not know to CWinPage,
// so they must not clash with the ids used there.
constexpr int kOpenReportId = 1200;
constexpr int kTableId = 1201;
constexpr int kProblemsTitleId = 1202;
constexpr int kProblemsId = 1203;
constexpr int kOriginalId = 1204;
constexpr int kWithPackId = 1205;
constexpr int kPictureId = 1206;

// Restores the last run's result once the page is up.
constexpr UINT kRestoreMessage = WM_APP + 1;
// How often the watched folders are looked at; several changes in a row come as one.
constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchEveryMs = 300;

constexpr int kMargin = 7;
constexpr int kReportWidth = 60;
// The page's size, in dialog units, that shows the results without crowding.
constexpr int kResultsWidth = 560;
constexpr int kResultsHeight = 340;

// A heading's place here is the column number that ColumnValue and FillTable go by: 1 is Pages, 6
// the percentage. Moving or adding one means changing both.
constexpr const wchar_t* kTableColumns[] = {L"Level / page", L"Pages",   L"Rectangles", L"Supplied",
                                            L"Partly",       L"Missing", L"Pixels"};
constexpr const wchar_t* kProblemColumns[] = {L"Problem", L"File", L"What"};

void AddColumns(HWND list, const wchar_t* const* names, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
        // Numbers stand to the right, names to the left. The problem list, all text, is recognised
        // by its three columns alone, so the table must keep a different number of them.
        column.fmt = i == 0 || count == std::size(kProblemColumns) ? LVCFMT_LEFT : LVCFMT_RIGHT;
        // Only a first width; FitColumns sets the real one when the list has been filled.
        column.cx = 60;
        column.pszText = const_cast<wchar_t*>(names[i]);
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

// The list copies the text, so a temporary string may be passed.
void SetCell(HWND list, int item, int column, const std::wstring& text) {
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(&cell));
}

int AddItem(HWND list, const std::wstring& text, LPARAM data) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    // Items are appended and the lists have no sorting style, so in the table an item's index
    // equals its index in m_rows. The code that selects a row again relies on this.
    item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.lParam = data;
    return static_cast<int>(
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

// Each column as wide as its widest cell or its heading, whichever is wider.
void FitColumns(HWND list, const wchar_t* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        // Autosizing measures only the cells, so the resulting width is read back and compared
        // with the heading's. An empty list therefore still shows its headings in full.
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), LVSCW_AUTOSIZE);
        const auto cells = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0));
        const auto heading = static_cast<int>(
            SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(names[i])));
        // Room around the heading text, 12 dialog units turned into pixels, so that it follows the
        // dialog's font.
        RECT padding{0, 0, 12, 0};
        MapDialogRect(GetParent(list), &padding);
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i),
                     std::max(cells, heading + static_cast<int>(padding.right)));
    }
}

// The number a column sorts by; the name column sorts by text.
std::int64_t ColumnValue(const CCoverageCounts& counts, std::size_t pages, int column) {
    // The page count comes as a parameter because the counts do not hold it. FillTable passes 0
    // for page rows, so sorting by Pages orders the levels and leaves the pages of each level as
    // the result lists them.
    switch (column) {
        case 1:
            return static_cast<std::int64_t>(pages);
        case 2:
            return counts.Rectangles();
        case 3:
            return counts.supplied;
        case 4:
            return counts.partly;
        case 5:
            return counts.missing;
        case 6:
            return counts.PixelPercent();
        default:
            return 0;
    }
}

}  // namespace

CWinCoveragePage::CWinCoveragePage(CSettingsStore& settings)
    : CWinPage(PageKind::Coverage, settings) {}

CWinCoveragePage::~CWinCoveragePage() {
    // Closes the change handles, which this object owns.
    StopWatching();
}

void CWinCoveragePage::OnInitPage() {
    CWinPage::OnInitPage();
    // The size does not matter: LayoutInClientArea below gives the controls their places.
    const RECT placeholder{0, 0, 10, 10};
    m_openReport =
        AddControl(m_page, WC_BUTTONW, L"Open r&eport", WS_TABSTOP, kOpenReportId, placeholder);
    const DWORD listStyle = WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
    m_table =
        AddControl(m_page, WC_LISTVIEWW, L"", listStyle, kTableId, placeholder, WS_EX_CLIENTEDGE);
    AddColumns(m_table, kTableColumns, std::size(kTableColumns));
    m_problemsTitle =
        AddControl(m_page, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, kProblemsTitleId, placeholder);
    m_problems = AddControl(m_page, WC_LISTVIEWW, L"", listStyle | LVS_NOSORTHEADER, kProblemsId,
                            placeholder, WS_EX_CLIENTEDGE);
    AddColumns(m_problems, kProblemColumns, std::size(kProblemColumns));
    for (const HWND list : {m_table, m_problems}) {
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                     LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
    }
    // WS_GROUP opens the group of the two radio buttons. They must be made one after the other,
    // since checking one clears the others of its group.
    m_original = AddControl(m_page, WC_BUTTONW, L"Ori&ginal",
                            WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, kOriginalId, placeholder);
    m_withPack = AddControl(m_page, WC_BUTTONW, L"&With the pack", BS_AUTORADIOBUTTON, kWithPackId,
                            placeholder);
    SendMessageW(m_original, BM_SETCHECK, BST_CHECKED, 0);
    // Made after the other controls, because Layout takes a picture that exists as the sign that
    // all of them can be moved.
    m_picture = std::make_unique<CWinCoveragePicture>(m_page, kPictureId);
    LayoutInClientArea();
    ShowResult();
    // Posted rather than sent, so that it waits in the queue until this function has returned.
    PostMessageW(m_page, kRestoreMessage, 0, 0);
}

void CWinCoveragePage::Layout(int width, int height) {
    CWinPage::Layout(width, height);
    if (m_picture == nullptr) {
        return;
    }
    width = std::max<int>(width, kPageWidth);
    const int lastTop = LastResultTop();
    // The result line ends 4 units before the report button, whose place stays reserved while it
    // is hidden: at width 560 the line ends at 489 and the button runs from 493 to 553.
    MoveControl(m_page, LastResultLine(),
                {kMargin, lastTop, width - kMargin - kReportWidth - 4, lastTop + 18});
    MoveControl(m_page, m_openReport,
                {width - kMargin - kReportWidth, lastTop - 2, width - kMargin, lastTop + 12});
    // The table and the problems on the left, the picture on the right.
    const int top = ContentTop();
    // The results get at least 100 units of height, even in a lower window, and the problems a
    // quarter of that height but at least 40. With top 100 and height 340, bottom is 333 and
    // problemsTop 333 - 58 = 275, so the table ends at 261.
    const int bottom = std::max(height - kMargin, top + 100);
    const int problemsTop = bottom - std::max(40, (bottom - top) / 4);
    // The left side gets 52 percent of what the margins and the gap of 6 leave, multiplied before
    // dividing to keep whole numbers exact. Width 560 gives 7 + 540 * 52 / 100 = 287, and the
    // picture then runs from 293 to 553.
    const int leftRight = kMargin + (width - 2 * kMargin - 6) * 52 / 100;
    MoveControl(m_page, m_table, {kMargin, top, leftRight, problemsTop - 14});
    MoveControl(m_page, m_problemsTitle, {kMargin, problemsTop - 11, leftRight, problemsTop - 2});
    MoveControl(m_page, m_problems, {kMargin, problemsTop, leftRight, bottom});
    const int right = leftRight + 6;
    MoveControl(m_page, m_original, {right, top, right + 50, top + 10});
    MoveControl(m_page, m_withPack, {right + 54, top, right + 130, top + 10});
    MoveControl(m_page, m_picture->Window(), {right, top + 14, width - kMargin, bottom});
}

void CWinCoveragePage::GrowForResults() {
    const HWND sheet = GetParent(m_page);
    RECT needed{0, 0, kResultsWidth, kResultsHeight};
    MapDialogRect(m_page, &needed);
    RECT client{};
    GetClientRect(m_page, &client);
    // What the page lacks is added to the sheet's outer size below, so the frame and whatever
    // surrounds the page need no measuring. A page that is already larger counts as lacking
    // nothing: the sheet never shrinks here.
    const int extraWidth = std::max(0, static_cast<int>(needed.right - client.right));
    const int extraHeight = std::max(0, static_cast<int>(needed.bottom - client.bottom));
    if (extraWidth == 0 && extraHeight == 0) {
        return;
    }
    RECT bounds{};
    GetWindowRect(sheet, &bounds);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in first.
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(sheet, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcWork;
    const int width = std::min(static_cast<int>(bounds.right - bounds.left) + extraWidth,
                               static_cast<int>(area.right - area.left));
    const int height = std::min(static_cast<int>(bounds.bottom - bounds.top) + extraHeight,
                                static_cast<int>(area.bottom - area.top));
    // Kept on the screen: moved left or up where it would leave it.
    const int left = std::max(area.left, std::min(bounds.left, area.right - width));
    // With a work area from 0 to 1040, a sheet at 500 that becomes 700 high moves up to 340. The
    // height was capped above, so the bottom limit cannot lie above the area's top.
    const int top = std::max(area.top, std::min(bounds.top, area.bottom - height));
    SetWindowPos(sheet, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWinCoveragePage::ShowResult() {
    const CCoverageResult& result = m_model.Coverage();
    // Problems alone do not count as a result to show; without levels and pages the controls are
    // hidden.
    const bool shown = !result.levels.empty() || !result.pages.empty();
    for (const HWND control :
         {m_table, m_problemsTitle, m_problems, m_original, m_withPack, m_picture->Window()}) {
        ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    }
    if (shown) {
        GrowForResults();
    }
    // The old page may be gone, and a page of the new result may lie at the same address. Without
    // clearing first, OnSelectionChanged could take that one for the page already shown and not
    // set it.
    m_picture->SetPage(nullptr);
    FillTable();

    SendMessageW(m_problems, LVM_DELETEALLITEMS, 0, 0);
    int faults = 0;
    for (const CCoverageProblem& problem : result.problems) {
        // Kinds that are no fault are left out, so the number in the title can be lower than the
        // size of result.problems.
        if (!IsFault(problem.kind)) {
            continue;
        }
        const int item = AddItem(m_problems, WideFromUtf8(ProblemKindName(problem.kind)), 0);
        SetCell(m_problems, item, 1, ShownText(problem.file));
        SetCell(m_problems, item, 2, WideFromUtf8(problem.detail));
        ++faults;
    }
    FitColumns(m_problems, kProblemColumns, static_cast<int>(std::size(kProblemColumns)));
    // The joined string is a temporary, but it lives until the call has returned, which is long
    // enough for its c_str().
    SetWindowTextW(m_problemsTitle, faults == 0
                                        ? L"Problems: none"
                                        : (L"Problems: " + std::to_wstring(faults)).c_str());
    OnLastResultChanged();
}

void CWinCoveragePage::FillTable() {
    const CCoverageResult& result = m_model.Coverage();
    // Levels among themselves, and each level's pages, in the order of the sorted column.
    std::vector<std::size_t> levels(result.levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        levels[i] = i;
    }
    const auto before = [this](const std::string& nameA, const CCoverageCounts& a,
                               std::size_t pagesA, const std::string& nameB,
                               const CCoverageCounts& b, std::size_t pagesB) {
        const bool less = m_sortColumn == 0 ? nameA < nameB
                                            : ColumnValue(a, pagesA, m_sortColumn) <
                                                  ColumnValue(b, pagesB, m_sortColumn);
        // Descending order swaps the two sides instead of negating less. Negated, two equal rows
        // would each come before the other, which std::stable_sort does not allow.
        const bool greater = m_sortColumn == 0 ? nameB < nameA
                                               : ColumnValue(b, pagesB, m_sortColumn) <
                                                     ColumnValue(a, pagesA, m_sortColumn);
        return m_sortDescending ? greater : less;
    };
    // A negative column means that no heading rules the order: the rows stay as the result lists
    // them.
    if (m_sortColumn >= 0) {
        std::stable_sort(levels.begin(), levels.end(), [&](std::size_t a, std::size_t b) {
            const CCoverageLevel& la = result.levels[a];
            const CCoverageLevel& lb = result.levels[b];
            return before(la.name, la.counts, la.pages.size(), lb.name, lb.counts, lb.pages.size());
        });
    }
    m_rows.clear();
    for (const std::size_t level : levels) {
        // A row's page is an index into its level's pages, not into result.pages, and npos marks
        // the level's own row. A level with two pages gives {0, npos}, {0, 0}, {0, 1} when
        // unsorted.
        m_rows.push_back({level, std::string::npos});
        const CCoverageLevel& shown = result.levels[level];
        std::vector<std::size_t> pages(shown.pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            pages[i] = i;
        }
        if (m_sortColumn >= 0) {
            std::stable_sort(pages.begin(), pages.end(), [&](std::size_t a, std::size_t b) {
                const CLevelPage& pa = shown.pages[a];
                const CLevelPage& pb = shown.pages[b];
                return before(result.pages[pa.page].key, pa.counts, 0, result.pages[pb.page].key,
                              pb.counts, 0);
            });
        }
        for (const std::size_t page : pages) {
            m_rows.push_back({level, page});
        }
    }

    // Drawing is held back until all rows are in, so the table is not repainted for each one. It
    // must be turned on again below.
    SendMessageW(m_table, WM_SETREDRAW, FALSE, 0);
    SendMessageW(m_table, LVM_DELETEALLITEMS, 0, 0);
    int firstPage = -1;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const CRow& row = m_rows[r];
        const CCoverageLevel& level = result.levels[row.level];
        const bool isLevel = row.page == std::string::npos;
        const CCoverageCounts& counts = isLevel ? level.counts : level.pages[row.page].counts;
        // Pages stand indented under their level.
        const std::wstring name =
            isLevel ? WideFromUtf8(level.name)
                    : L"    " + WideFromUtf8(result.pages[level.pages[row.page].page].key);
        const int item = AddItem(m_table, name, static_cast<LPARAM>(r));
        for (int column = 1; column < static_cast<int>(std::size(kTableColumns)); ++column) {
            // The cell under Pages stays empty for a page, as the number means something only for
            // a level.
            if (column == 1 && !isLevel) {
                continue;
            }
            const std::int64_t value = ColumnValue(counts, level.pages.size(), column);
            SetCell(m_table, item, column, std::to_wstring(value) + (column == 6 ? L"%" : L""));
        }
        if (!isLevel && firstPage < 0) {
            firstPage = item;
        }
    }
    FitColumns(m_table, kTableColumns, static_cast<int>(std::size(kTableColumns)));
    SendMessageW(m_table, WM_SETREDRAW, TRUE, 0);
    // Selecting the row sends LVN_ITEMCHANGED, and through it OnSelectionChanged sets the picture.
    // m_rows has to be complete by then. Without any page nothing is selected and the picture is
    // left as it is.
    if (firstPage >= 0) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(m_table, LVM_SETITEMSTATE, static_cast<WPARAM>(firstPage),
                     reinterpret_cast<LPARAM>(&state));
    }
}

void CWinCoveragePage::OnSelectionChanged() {
    // The search starts before the first item; the list allows a single selection, so the first
    // hit is the only one.
    const int item = static_cast<int>(
        SendMessageW(m_table, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (item < 0) {
        return;
    }
    LVITEMW data{};
    data.mask = LVIF_PARAM;
    data.iItem = item;
    SendMessageW(m_table, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    const auto r = static_cast<std::size_t>(data.lParam);
    // A level's row has no picture of its own: the page shown before stays.
    if (r >= m_rows.size() || m_rows[r].page == std::string::npos) {
        return;
    }
    const CCoverageResult& result = m_model.Coverage();
    // Two steps lead to the page: the row gives an entry of the level's pages, and that entry's
    // page is the index into result.pages. Row {0, 2} is the first level's third entry, which may
    // name page 5.
    const std::size_t page = result.levels[m_rows[r].level].pages[m_rows[r].page].page;
    if (page < result.pages.size() && m_picture->Page() != &result.pages[page]) {
        m_picture->SetPage(&result.pages[page]);
    }
}

void CWinCoveragePage::AfterRun(OperationStatus /*status*/) {
    // A failed or cancelled run leaves no result (the model dropped it): the page clears.
    ShowResult();
    Watch();
}

void CWinCoveragePage::OnLastResultChanged() {
    // Before OnInitPage has made the controls there is nothing to set. Once the button exists, the
    // others and the picture are used without a test, so nothing may call this while they are
    // still being made.
    if (m_openReport == nullptr) {
        return;
    }
    const bool report = !m_model.LastWrittenPath().empty();
    ShowWindow(m_openReport, report ? SW_SHOW : SW_HIDE);
    EnableWindow(m_openReport, report);
    // Results of other input stay to be seen, greyed, until the next run.
    const bool current = m_model.LastResultIsCurrent();
    for (const HWND control : {m_table, m_problems, m_original, m_withPack, m_picture->Window()}) {
        EnableWindow(control, current);
    }
}

void CWinCoveragePage::OnCommand(int id, int code) {
    if (id == kOpenReportId && code == BN_CLICKED) {
        if (!m_model.LastWrittenPath().empty()) {
            OpenPath(GetParent(m_page), m_model.LastWrittenPath());
        }
        return;
    }
    if ((id == kOriginalId || id == kWithPackId) && code == BN_CLICKED) {
        // Both buttons come here. An automatic radio button has changed its state before
        // BN_CLICKED arrives, so asking one of them is enough.
        m_picture->SetWithPack(SendMessageW(m_withPack, BM_GETCHECK, 0, 0) == BST_CHECKED);
        return;
    }
    CWinPage::OnCommand(id, code);
}

bool CWinCoveragePage::OnControlNotify(NMHDR& header, LRESULT& /*result*/) {
    if (header.hwndFrom != m_table) {
        return false;
    }
    if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
        // A change of selection is reported for the row that loses it as well as for the row that
        // gains it; only the latter sets the picture.
        if ((change.uChanged & LVIF_STATE) != 0 && (change.uNewState & LVIS_SELECTED) != 0) {
            OnSelectionChanged();
        }
        return true;
    }
    if (header.code == LVN_COLUMNCLICK) {
        const int column = reinterpret_cast<NMLISTVIEW&>(header).iSubItem;
        // Compares with the column sorted until now, so it must come before the assignment below.
        // The first click on a heading sorts ascending, a second one descending, a third ascending
        // again; another heading starts ascending.
        m_sortDescending = column == m_sortColumn && !m_sortDescending;
        m_sortColumn = column;
        // Kept before FillTable, which selects the first page and so changes the picture. The
        // pointer stays good because sorting rearranges m_rows only, not the result.
        const CCoveragePage* shown = m_picture->Page();
        FillTable();
        // The page shown stays selected.
        const CCoverageResult& result = m_model.Coverage();
        for (std::size_t r = 0; r < m_rows.size() && shown != nullptr; ++r) {
            if (m_rows[r].page != std::string::npos &&
                &result.pages[result.levels[m_rows[r].level].pages[m_rows[r].page].page] == shown) {
                LVITEMW state{};
                state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                state.state = LVIS_SELECTED | LVIS_FOCUSED;
                SendMessageW(m_table, LVM_SETITEMSTATE, r, reinterpret_cast<LPARAM>(&state));
                SendMessageW(m_table, LVM_ENSUREVISIBLE, r, FALSE);
                break;
            }
        }
        return true;
    }
    return false;
}

INT_PTR CWinCoveragePage::OnOtherMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    if (message == kRestoreMessage) {
        // False means that no result is held, and the page stays as OnInitPage left it.
        if (m_model.RestoreCoverage()) {
            ShowResult();
            Watch();
        }
        return TRUE;
    }
    if (message == WM_TIMER && wParam == kWatchTimer) {
        OnWatchTimer();
        return TRUE;
    }
    return FALSE;
}

void CWinCoveragePage::Watch() {
    // Lets go of the former handles and timer first, so Watch can be called again at any time.
    StopWatching();
    for (const std::string& folder : m_model.WatchedFolders()) {
        // FALSE leaves subfolders out: a change counts only in a folder that WatchedFolders names
        // itself.
        const HANDLE change = FindFirstChangeNotificationW(
            Win32Path(folder).c_str(), FALSE,
            FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                FILE_NOTIFY_CHANGE_LAST_WRITE);
        // A folder that cannot be watched is left out, and the others are still watched.
        if (change != INVALID_HANDLE_VALUE) {
            m_watched.emplace_back(folder, change);
        }
    }
    if (!m_watched.empty()) {
        SetTimer(m_page, kWatchTimer, kWatchEveryMs, nullptr);
    }
}

void CWinCoveragePage::StopWatching() {
    for (const auto& watched : m_watched) {
        FindCloseChangeNotification(watched.second);
    }
    m_watched.clear();
    // Changes noted but not yet worked out are forgotten too; they belonged to the folders watched
    // until now.
    m_changed.clear();
    // Without a window, KillTimer would look for a timer of the thread instead of the page's.
    if (m_page != nullptr) {
        KillTimer(m_page, kWatchTimer);
    }
}

void CWinCoveragePage::OnWatchTimer() {
    // The refresh waits for a tick that adds no folder to m_changed. A folder first noted at one
    // tick is thus worked out at the next, some 300 ms later, if nothing else holds it up.
    std::size_t seen = m_changed.size();
    for (const auto& watched : m_watched) {
        // A wait of 0 only looks at the handle and never blocks the window.
        if (WaitForSingleObject(watched.second, 0) == WAIT_OBJECT_0) {
            m_changed.insert(watched.first);
            // Arms the handle again; without this it would stay signalled and report the folder at
            // each tick.
            FindNextChangeNotification(watched.second);
        }
    }
    // Changes keep coming while an editor saves: the result follows once they stop, and never
    // while any run is on or a dialog holds the sheet (it is disabled then).
    if (m_changed.empty() || m_changed.size() != seen || Running() ||
        !IsWindowEnabled(GetParent(m_page))) {
        // The folders noted so far stay in m_changed, so a refresh held up by a run or a dialog is
        // tried again at the next tick.
        return;
    }
    std::set<std::string> changed;
    // Empties m_changed before the refresh. After a failure the same folders are therefore not
    // tried again at each tick, only when one of them changes once more.
    changed.swap(m_changed);
    const CCoverageResult& result = m_model.Coverage();
    const CCoveragePage* shown = m_picture->Page();
    // The page is remembered by index, since the refresh may replace the pages and leave the
    // pointer dangling. With no page shown, the index is one past the last page. It has to be
    // worked out before RefreshCoverage.
    const std::size_t index = shown == nullptr
                                  ? result.pages.size()
                                  : static_cast<std::size_t>(shown - result.pages.data());
    std::string failure;
    if (!m_model.RefreshCoverage(changed, failure)) {
        SetWindowTextW(m_problemsTitle,
                       (L"The pack could not be read again: " + WideFromUtf8(failure)).c_str());
        // The former result stays on show, and the handles and the timer stay in place for the
        // next change.
        return;
    }
    ShowResult();
    // The result line says what the pack supplies now.
    ShowLastResult();
    // ShowResult has selected the first page. This goes back to the one seen before, at the first
    // row that leads to it.
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].page != std::string::npos &&
            result.levels[m_rows[r].level].pages[m_rows[r].page].page == index) {
            LVITEMW state{};
            state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(m_table, LVM_SETITEMSTATE, r, reinterpret_cast<LPARAM>(&state));
            break;
        }
    }
    // Takes the folders to watch from the refreshed result.
    Watch();
}

}  // namespace ostrake
