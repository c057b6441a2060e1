// CPropertyPageCoverage: the Coverage page: a pack folder and level files, the Coverage button,
// and after a run, side by side in a split the person can move, the sortable table of levels and
// pages with their counts over the list of the pack's problems, and the scrollable picture of
// the selected page with its rectangles outlined by status or problem; and a button that opens
// the HTML report.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QUrl>
#include <QWidget>

#include "coverage/Coverage.h"
#include "pages/PropertyPageBase.h"

class QLabel;
class QScrollArea;
class QSplitter;
class QTreeWidget;

namespace ostrake {

// The picture of one page at twice its size; hovering a used rectangle shows its entry name
// and status, and what is wrong with the file that supplies it.
class CCoveragePictureView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kScale = 2;

    explicit CCoveragePictureView(QWidget* parent = nullptr);
    // Shows page (null: nothing); the page must outlive its showing.
    void SetPage(const CCoveragePage* page);
    // "KEY\(x0--x1)(y0--y1): missing" for the rectangle at pos (widget pixels), "" for none;
    // "KEY\(x0--x1)(y0--y1): supplied; Unreadable image: FILE: ..." for one with a problem.
    // Where rectangles overlap, the one outlined on top names itself.
    QString ToolTipAt(const QPoint& pos) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    const CCoveragePage* m_page = nullptr;
    QImage m_image;
};

class CPropertyPageCoverage : public CPropertyPageBase {
    Q_OBJECT

public:
    explicit CPropertyPageCoverage(CPageDialogs& dialogs, QWidget* parent = nullptr);

    // The texts of the edit fields, copied on every edit, so current whenever a handler runs.
    std::string m_packFolder;
    std::string m_levelFiles;  // a path list (PathField.h)

    // The level files of m_levelFiles, in order.
    std::vector<std::string> LevelFiles() const;
    void OnCoverage();
    bool OnUpdateCoverage() const;
    // Opens the HTML report of the last run.
    void OnOpenReport();

    // What opens the report; the desktop's default browser unless a test puts another here.
    std::function<void(const QUrl&)> m_openUrl;

    const CCoverageResult& Result() const { return m_result; }
    QTreeWidget* Table() const { return m_pTable; }
    QTreeWidget* Problems() const { return m_pProblems; }
    CCoveragePictureView* Picture() const { return m_pPicture; }
    QSplitter* Split() const { return m_pSplit; }

protected:
    void UpdateDialogControls() override;
    void OnLastResultChanged() override;

private:
    void ShowResult();
    void ClearResult();
    void OnSelectionChanged();

    QPushButton* m_pCoverage;
    QWidget* m_pResults;
    QSplitter* m_pSplit;
    QTreeWidget* m_pTable;
    QLabel* m_pProblemsTitle;
    QTreeWidget* m_pProblems;
    QScrollArea* m_pPictureScroll;
    CCoveragePictureView* m_pPicture;
    QPushButton* m_pOpenReport;
    CCoverageResult m_result;
};

}  // namespace ostrake
