// CPropertyPageCoverage: the Coverage page: a pack folder and level files, the Coverage button,
// and after a run, side by side in a split the person can move, the sortable table of levels and
// pages with their counts over the list of the pack's problems, and the scrollable picture of
// the selected page (its own pixels or with the pack) with its rectangles outlined by status or
// problem; and a button that opens the HTML report. While a result is shown, changes in the
// pack's folders update it. After a restart the table of the last run comes back, worked out
// again from the same fields.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QUrl>
#include <QWidget>

#include "coverage/Coverage.h"
#include "pages/PropertyPageBase.h"

class QFileSystemWatcher;
class QLabel;
class QRadioButton;
class QScrollArea;
class QSplitter;
class QTimer;
class QTreeWidget;

namespace ostrake {

// The picture of one page at twice its size, its own pixels or with the pack; hovering a used
// rectangle shows its entry name and status, and what is wrong with the file that supplies it,
// hovering an unlike image its likeness and file.
class CCoveragePictureView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kScale = 2;

    explicit CCoveragePictureView(QWidget* parent = nullptr);
    // Shows page (null: nothing); the page must outlive its showing, and is set again after it
    // changed.
    void SetPage(const CCoveragePage* page);
    const CCoveragePage* Page() const { return m_page; }
    // Shows the page with the pack (ComposePreview) instead of its own pixels.
    void SetWithPack(bool withPack);
    bool WithPack() const { return m_withPack; }
    // "KEY\(x0--x1)(y0--y1): missing" for the rectangle at pos (widget pixels), "" for none;
    // "KEY\(x0--x1)(y0--y1): supplied; Unreadable image: FILE: ..." for one with a problem.
    // Where rectangles overlap, the one outlined on top names itself: an unlike image first
    // ("KEY\(...): looks unlike what it replaces (likeness 0.31): FILE").
    QString ToolTipAt(const QPoint& pos) const;
    // The picture shown, at twice the page's size.
    const QImage& Image() const { return m_image; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Draw();

    const CCoveragePage* m_page = nullptr;
    bool m_withPack = false;
    QImage m_image;
};

class CPropertyPageCoverage : public CPropertyPageBase {
    Q_OBJECT

public:
    explicit CPropertyPageCoverage(CPageDialogs& dialogs, QWidget* parent = nullptr);

    // The level files of the levels field, in order.
    std::vector<std::string> LevelFiles() const;
    // Opens the HTML report of the last run.
    void OnOpenReport();

    // What opens the report; the desktop's default browser unless a test puts another here.
    std::function<void(const QUrl&)> m_openUrl;

    const CCoverageResult& Result() const { return Model().Coverage(); }
    QTreeWidget* Table() const { return m_pTable; }
    QTreeWidget* Problems() const { return m_pProblems; }
    CCoveragePictureView* Picture() const { return m_pPicture; }
    QSplitter* Split() const { return m_pSplit; }
    QRadioButton* WithPackButton() const { return m_pWithPack; }
    QRadioButton* OriginalButton() const { return m_pOriginal; }

    // Works the result out again for the folders that changed (RefreshCoverage) and shows it,
    // keeping the page selected. The watcher calls it shortly after the last change it saw.
    void OnPackChanged(const std::set<std::string>& changedFolders);
    // The folders watched for changes while a result is shown.
    QStringList WatchedFolders() const;
    // Works out and shows the result of the last run again, without a message or a report,
    // when its fields are still those of that run and nothing is shown yet. The page calls it
    // once the window's event loop runs after it was made.
    void RestoreResult();

protected:
    // Runs the coverage and shows its result.
    void OnAction() override;
    void OnLastResultChanged() override;

private:
    void ShowResult();
    void ClearResult();
    void OnSelectionChanged();
    void Watch();
    void OnWatchedPathChanged(const QString& path, bool isFolder);

    QWidget* m_pResults;
    QSplitter* m_pSplit;
    QTreeWidget* m_pTable;
    QLabel* m_pProblemsTitle;
    QTreeWidget* m_pProblems;
    QScrollArea* m_pPictureScroll;
    CCoveragePictureView* m_pPicture;
    QPushButton* m_pOpenReport;
    QRadioButton* m_pOriginal;
    QRadioButton* m_pWithPack;
    QFileSystemWatcher* m_pWatcher;
    QTimer* m_pRefreshTimer;
    std::set<std::string> m_changedFolders;
};

}  // namespace ostrake
