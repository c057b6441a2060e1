/*
 * Runs a coverage of level files against a texture pack and keeps the result on screen in step
 * with changes on disk. The result lives in the model: ShowResult builds the table and the problem
 * list from it, and each page row carries an index that OnSelectionChanged turns into the pointer
 * the picture draws from. A successful run, a restored result and a refresh all go through
 * ShowResult and then Watch, which sets the watched paths anew. Reported changes gather in
 * m_changedFolders until a timer hands them to OnPackChanged as one batch.
 */
#include "pages/PropertyPageCoverage.h"

#include <algorithm>

#include <QDesktopServices>
#include <QEvent>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "coverage/CoverageOperation.h"
#include "coverage/CoverageReport.h"
#include "pages/PageDialogs.h"
#include "pages/PathText.h"
#include "pages/WindowFit.h"
#include "pages/model/PageModel.h"
#include "platform/Text.h"

namespace ostrake {
namespace {

// Set in column 0 of page rows only, with the page's index in the result's pages. A row without it
// is a level, which is how the two are told apart.
constexpr int kPageRole = Qt::UserRole;
// How long the watcher waits after a change for more before it updates the result: an editor's
// save is often several changes in a row.
constexpr int kRefreshDelayMs = 150;
// Image files watched one by one, for saves that write a file in place (the folder watch sees
// files added, removed and renamed); beyond this only their folders are.
constexpr int kMaxWatchedFiles = 4096;

// The number behind a cell's text. Compared as text, "100%" would come before "9%"; compared by
// this role, 9 comes before 100.
constexpr int kSortRole = Qt::UserRole + 1;

// A row that sorts by number in the columns that hold one.
class CSortableItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares by number only when both rows hold one in the sorted column, and otherwise by text
    // in the order of the locale. A row outside a tree has no sorted column and uses column 0.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
        const QVariant mine = data(column, kSortRole);
        const QVariant theirs = other.data(column, kSortRole);
        if (mine.isValid() && theirs.isValid()) {
            return mine.toLongLong() < theirs.toLongLong();
        }
        return text(column).localeAwareCompare(other.text(column)) < 0;
    }
};

// A row of the table: name, pages (levels only), rectangles, supplied, partly, missing, pixels.
CSortableItem* AddRow(CSortableItem* pItem, const QString& name, std::size_t pages,
                      const CCoverageCounts& counts) {
    // Entry i fills column i + 1, so this order must match the header labels that follow the name.
    const std::int64_t numbers[] = {static_cast<std::int64_t>(pages),
                                    counts.Rectangles(),
                                    counts.supplied,
                                    counts.partly,
                                    counts.missing,
                                    counts.PixelPercent()};
    pItem->setText(0, name);
    for (int i = 0; i < 6; ++i) {
        const int column = i + 1;
        // Page rows pass 0 here, and their Pages cell stays blank, without a sort number. A level
        // with no pages gets the same blank cell.
        if (column == 1 && pages == 0) {
            continue;
        }
        pItem->setText(column, column == 6 ? QStringLiteral("%1%").arg(numbers[i])
                                           : QString::number(numbers[i]));
        pItem->setData(column, kSortRole, static_cast<qlonglong>(numbers[i]));
        pItem->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    return pItem;
}

}  // namespace

CCoveragePictureView::CCoveragePictureView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Draws again even when the pointer is the one already held, because the page behind it may have
// changed. The view does not own the page.
void CCoveragePictureView::SetPage(const CCoveragePage* page) {
    m_page = page;
    Draw();
}

void CCoveragePictureView::SetWithPack(bool withPack) {
    if (withPack != m_withPack) {
        m_withPack = withPack;
        Draw();
    }
}

void CCoveragePictureView::Draw() {
    // With no page the image stays null, which paintEvent takes as the sign to fill with the
    // window colour.
    m_image = QImage();
    if (m_page != nullptr) {
        const CCoveragePage* page = m_page;
        const int size = CCoveragePage::kSize * kScale;
        const std::vector<std::uint32_t> pixels = CoveragePicture(*page, kScale, m_withPack);
        m_image = QImage(size, size, QImage::Format_RGB32);
        for (int y = 0; y < size; ++y) {
            // The pixels are one unbroken run in which row y starts at y * size, while the image
            // gives out the address of each of its rows.
            auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            for (int x = 0; x < size; ++x) {
                // Format_RGB32 expects the top byte to be 0xFF, so 0x00123456 is stored as
                // 0xFF123456.
                line[x] = 0xFF000000U | pixels[static_cast<std::size_t>(y) * size + x];
            }
        }
    }
    update();
}

QString CCoveragePictureView::ToolTipAt(const QPoint& pos) const {
    if (m_page == nullptr) {
        return QString();
    }
    // Goes from widget pixels back to page pixels: at scale 2, x values 10 and 11 both fall on
    // page pixel 5.
    return FromPathText(CoverageTipAt(*m_page, pos.x() / kScale, pos.y() / kScale));
}

QSize CCoveragePictureView::sizeHint() const {
    return {CCoveragePage::kSize * kScale, CCoveragePage::kSize * kScale};
}

void CCoveragePictureView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    painter.drawImage(0, 0, m_image);
}

bool CCoveragePictureView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipAt(help->pos());
        // Hiding removes a tip still open from a rectangle the mouse has left, and ignoring the
        // event lets Qt offer it to the parent widget.
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

CPropertyPageCoverage::CPropertyPageCoverage(CPageDialogs& dialogs, QWidget* parent)
    : CPropertyPageBase(PageKind::Coverage, dialogs, parent),
      m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    m_pOpenReport = new QPushButton(QStringLiteral("Open r&eport"), this);
    m_pOpenReport->setObjectName(QStringLiteral("openReport"));
    m_pOpenReport->setEnabled(false);
    LastResultRow()->addWidget(m_pOpenReport, 0, Qt::AlignTop);

    // The results appear below the group after a run, and then take the room the other pages
    // leave empty; until then the page asks no more room than they do. Table, problems and
    // picture share it in splits the person can move; each scrolls on its own.
    m_pResults = new QWidget(this);
    m_pResults->setObjectName(QStringLiteral("results"));
    m_pTable = new QTreeWidget;
    m_pTable->setObjectName(QStringLiteral("coverageTable"));
    m_pTable->setHeaderLabels({QStringLiteral("Level / page"), QStringLiteral("Pages"),
                               QStringLiteral("Rectangles"), QStringLiteral("Supplied"),
                               QStringLiteral("Partly"), QStringLiteral("Missing"),
                               QStringLiteral("Pixels")});
    m_pTable->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // No column is sorted at first, so rows keep the order of the result until a header is
    // clicked. This has to come before sorting is enabled, which sorts at once by the column
    // indicated.
    m_pTable->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_pTable->setSortingEnabled(true);
    m_pTable->setMinimumSize(120, 60);
    m_pWatcher = new QFileSystemWatcher(this);
    m_pRefreshTimer = new QTimer(this);
    m_pRefreshTimer->setSingleShot(true);
    m_pRefreshTimer->setInterval(kRefreshDelayMs);

    auto* pProblemsBox = new QWidget;
    m_pProblemsTitle = new QLabel(pProblemsBox);
    m_pProblemsTitle->setObjectName(QStringLiteral("problemsTitle"));
    m_pProblems = new QTreeWidget(pProblemsBox);
    m_pProblems->setObjectName(QStringLiteral("problems"));
    m_pProblems->setHeaderLabels(
        {QStringLiteral("Problem"), QStringLiteral("File"), QStringLiteral("What")});
    m_pProblems->setRootIsDecorated(false);
    m_pProblems->setMinimumSize(120, 40);
    auto* pProblemsLayout = new QVBoxLayout(pProblemsBox);
    pProblemsLayout->setContentsMargins(0, 0, 0, 0);
    pProblemsLayout->addWidget(m_pProblemsTitle);
    pProblemsLayout->addWidget(m_pProblems, 1);

    auto* pLeft = new QSplitter(Qt::Vertical);
    pLeft->setObjectName(QStringLiteral("tableSplit"));
    pLeft->addWidget(m_pTable);
    pLeft->addWidget(pProblemsBox);
    pLeft->setStretchFactor(0, 3);
    pLeft->setStretchFactor(1, 1);
    pLeft->setChildrenCollapsible(false);

    m_pPicture = new CCoveragePictureView;
    m_pPicture->setObjectName(QStringLiteral("picture"));
    m_pPictureScroll = new QScrollArea;
    m_pPictureScroll->setObjectName(QStringLiteral("pictureScroll"));
    m_pPictureScroll->setWidget(m_pPicture);
    m_pPictureScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pPictureScroll->setMinimumSize(80, 60);

    // Above the picture, the switch between the page's own pixels and the page with the pack.
    auto* pPictureBox = new QWidget;
    // The two buttons exclude each other because they share a parent. The one checked at the start
    // must agree with the picture's initial m_withPack, which is false.
    m_pOriginal = new QRadioButton(QStringLiteral("Ori&ginal"), pPictureBox);
    m_pOriginal->setObjectName(QStringLiteral("showOriginal"));
    m_pOriginal->setChecked(true);
    m_pWithPack = new QRadioButton(QStringLiteral("&With the pack"), pPictureBox);
    m_pWithPack->setObjectName(QStringLiteral("showWithPack"));
    auto* pSwitch = new QHBoxLayout;
    pSwitch->addWidget(m_pOriginal);
    pSwitch->addWidget(m_pWithPack);
    pSwitch->addStretch(1);
    auto* pPictureLayout = new QVBoxLayout(pPictureBox);
    pPictureLayout->setContentsMargins(0, 0, 0, 0);
    pPictureLayout->addLayout(pSwitch);
    pPictureLayout->addWidget(m_pPictureScroll, 1);

    m_pSplit = new QSplitter(Qt::Horizontal, m_pResults);
    m_pSplit->setObjectName(QStringLiteral("resultsSplit"));
    m_pSplit->addWidget(pLeft);
    m_pSplit->addWidget(pPictureBox);
    m_pSplit->setStretchFactor(0, 1);
    m_pSplit->setStretchFactor(1, 1);
    m_pSplit->setChildrenCollapsible(false);
    auto* pResults = new QVBoxLayout(m_pResults);
    pResults->setContentsMargins(0, 0, 0, 0);
    pResults->addWidget(m_pSplit);
    m_pResults->hide();
    auto* pPageLayout = qobject_cast<QVBoxLayout*>(layout());
    // The last item of the page's layout is its empty stretch. If it is at index 2, the results go
    // in at 2 and it moves to 3, where its factor becomes 0, so that the results get the spare
    // height.
    const int stretch = pPageLayout->count() - 1;
    pPageLayout->insertWidget(stretch, m_pResults, 1);
    pPageLayout->setStretch(stretch + 1, 0);

    connect(m_pTable, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
    connect(m_pOpenReport, &QPushButton::clicked, this, [this] { OnOpenReport(); });
    // Watching one button is enough: choosing the other unchecks this one, which arrives here as
    // false.
    connect(m_pWithPack, &QRadioButton::toggled, this,
            [this](bool checked) { m_pPicture->SetWithPack(checked); });
    connect(m_pWatcher, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString& path) { OnWatchedPathChanged(path, true); });
    connect(m_pWatcher, &QFileSystemWatcher::fileChanged, this,
            [this](const QString& path) { OnWatchedPathChanged(path, false); });
    connect(m_pRefreshTimer, &QTimer::timeout, this, [this] {
        std::set<std::string> changed;
        // The set is emptied before the refresh starts, so a folder reported while it runs belongs
        // to the next batch.
        changed.swap(m_changedFolders);
        OnPackChanged(changed);
    });
    // Has to wait until the widgets exist, since OnLastResultChanged dereferences the report
    // button and the results widget.
    LoadFields();
    QTimer::singleShot(0, this, [this] { RestoreResult(); });
}

std::vector<std::string> CPropertyPageCoverage::LevelFiles() const {
    return Model().Paths(1);
}

void CPropertyPageCoverage::OnAction() {
    if (RunAction() != OperationStatus::Succeeded) {
        // What was shown belongs to an earlier run, which these fields did not repeat.
        ClearResult();
        return;
    }
    ShowResult();
    Watch();
}

void CPropertyPageCoverage::RestoreResult() {
    if (Model().RestoreCoverage()) {
        ShowResult();
        Watch();
    }
}

void CPropertyPageCoverage::OnWatchedPathChanged(const QString& path, bool isFolder) {
    std::string folder = path.toStdString();
    // A file stands for its folder: "/pack/A/x.bmp" becomes "/pack/A". When the watcher reports
    // both the file and its folder for one save, the set holds a single entry.
    if (!isFolder) {
        const std::size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    }
    m_changedFolders.insert(folder);
    // Starting a running timer begins its interval again, so changes 50 ms apart lead to one
    // refresh, 150 ms after the last of them.
    m_pRefreshTimer->start();
}

void CPropertyPageCoverage::OnPackChanged(const std::set<std::string>& changedFolders) {
    const CCoverageResult& result = Model().Coverage();
    if (result.pages.empty() && result.levels.empty()) {
        return;
    }
    // The pages keep their places: the levels are not read again.
    const CCoveragePage* shown = m_pPicture->Page();
    // The shown page is kept as an index, worked out from its address before the refresh touches
    // the model: the fourth page gives 3. With nothing shown the index is the page count, which no
    // page row carries.
    const std::size_t index = shown == nullptr
                                  ? result.pages.size()
                                  : static_cast<std::size_t>(shown - result.pages.data());
    std::string failure;
    // After a failure the table and picture stay as they were and only the title tells of it. The
    // watches are not renewed, but a change in a path still watched tries again.
    if (!Model().RefreshCoverage(changedFolders, failure)) {
        m_pProblemsTitle->setText(
            QStringLiteral("The pack could not be read again: %1").arg(FromPathText(failure)));
        return;
    }
    ShowResult();
    ShowLastResult();
    // ShowResult has selected the first page; this walk over levels and their pages puts the
    // earlier selection back.
    for (QTreeWidgetItemIterator it(m_pTable); *it != nullptr; ++it) {
        const QVariant page = (*it)->data(0, kPageRole);
        if (page.isValid() && page.toULongLong() == index) {
            m_pTable->setCurrentItem(*it);
            break;
        }
    }
    // The pack may have gained or lost files, and the watcher drops a file that was removed or
    // renamed, as happens when an editor saves by replacing it. Without this, later saves of that
    // file could go unseen.
    Watch();
}

QStringList CPropertyPageCoverage::WatchedFolders() const {
    return m_pWatcher->directories();
}

void CPropertyPageCoverage::Watch() {
    const QStringList before = m_pWatcher->directories() + m_pWatcher->files();
    // Qt prints a warning when it is given an empty list of paths, here and when adding below.
    if (!before.isEmpty()) {
        m_pWatcher->removePaths(before);
    }
    QStringList paths;
    for (const std::string& folder : Model().WatchedFolders()) {
        paths.append(FromPathText(folder));
    }
    for (const std::string& file : Model().WatchedFiles(kMaxWatchedFiles)) {
        paths.append(FromPathText(file));
    }
    if (!paths.isEmpty()) {
        m_pWatcher->addPaths(paths);
    }
}

void CPropertyPageCoverage::ClearResult() {
    Watch();
    m_pPicture->SetPage(nullptr);
    m_pTable->clear();
    m_pProblems->clear();
    m_pResults->hide();
}

void CPropertyPageCoverage::ShowResult() {
    const CCoverageResult& result = Model().Coverage();
    // The old pointer may refer to a page the model has since replaced, so it is dropped before
    // the table is rebuilt.
    m_pPicture->SetPage(nullptr);
    // Rows are filled with sorting off, since a sorted tree could move a row before its texts and
    // numbers are set. Turning it on again sorts by the column the person chose.
    m_pTable->setSortingEnabled(false);
    m_pTable->clear();
    QTreeWidgetItem* pFirstPage = nullptr;
    for (const CCoverageLevel& level : result.levels) {
        auto* pLevel = AddRow(new CSortableItem(m_pTable), FromPathText(level.name),
                              level.pages.size(), level.counts);
        pLevel->setToolTip(0, FromPathText(level.file));
        for (const CLevelPage& page : level.pages) {
            auto* pPage =
                AddRow(new CSortableItem(pLevel),
                       QString::fromStdString(result.pages[page.page].key), 0, page.counts);
            // The index belongs to the result and not to the row's position, so it still finds the
            // right page after sorting.
            pPage->setData(0, kPageRole, static_cast<qulonglong>(page.page));
            // First in the order of the result; with a sorted column it need not be the top row.
            if (pFirstPage == nullptr) {
                pFirstPage = pPage;
            }
        }
    }
    m_pTable->setSortingEnabled(true);
    m_pTable->expandAll();
    m_pTable->header()->resizeSections(QHeaderView::ResizeToContents);

    m_pProblems->clear();
    for (const CCoverageProblem& problem : result.problems) {
        // Problems that are not faults appear neither in the list nor in the title's number, which
        // counts the rows made here.
        if (!IsFault(problem.kind)) {
            continue;
        }
        auto* pItem = new QTreeWidgetItem(
            m_pProblems, {QString::fromLatin1(ProblemKindName(problem.kind)),
                          FromPathText(problem.file), FromPathText(problem.detail)});
        pItem->setToolTip(1, FromPathText(problem.file));
        pItem->setToolTip(2, FromPathText(problem.detail));
    }
    m_pProblems->header()->resizeSections(QHeaderView::ResizeToContents);
    const int faults = m_pProblems->topLevelItemCount();
    m_pProblemsTitle->setText(faults == 0 ? QStringLiteral("Problems: none")
                                          : QStringLiteral("Problems: %1").arg(faults));

    if (pFirstPage != nullptr) {
        // Making the row current triggers OnSelectionChanged, which puts the page in the picture.
        m_pTable->setCurrentItem(pFirstPage);
    }
    m_pResults->setEnabled(true);
    // Sizes are set only when the results come into view, on the first result or after ClearResult
    // hid them. A refresh leaves the splits and the window as the person arranged them.
    if (m_pResults->isHidden()) {
        m_pResults->show();
        // The table's columns and the picture side by side, as far as the screen has room.
        const int tableWidth = m_pTable->header()->length() + 2 * m_pTable->frameWidth() +
                               m_pTable->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int pictureWidth = m_pPicture->sizeHint().width() +
                                 2 * m_pPictureScroll->frameWidth() +
                                 m_pPictureScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        m_pSplit->setSizes({tableWidth, pictureWidth});
        // A page that is its own window has no surrounding window to enlarge.
        if (QWidget* pWindow = window(); pWindow != this) {
            // Only missing room is added: table 500, picture 530 and handle 5 need 1035, so
            // results 700 wide ask for 335 more and results 1100 wide for 0.
            const int extraWidth = std::max(
                0, tableWidth + pictureWidth + m_pSplit->handleWidth() - m_pResults->width());
            const int height = m_pPicture->sizeHint().height() + 2 * m_pPictureScroll->frameWidth();
            const int extraHeight = std::max(0, height - m_pResults->height());
            FitWindowToScreen(*pWindow, pWindow->size() + QSize(extraWidth, extraHeight));
        }
    }
}

void CPropertyPageCoverage::OnSelectionChanged() {
    const QTreeWidgetItem* pItem = m_pTable->currentItem();
    // Selecting a level, or having no current row, leaves the last page in the picture.
    if (pItem == nullptr || !pItem->data(0, kPageRole).isValid()) {
        return;
    }
    const auto index = static_cast<std::size_t>(pItem->data(0, kPageRole).toULongLong());
    if (index < Model().Coverage().pages.size()) {
        m_pPicture->SetPage(&Model().Coverage().pages[index]);
    }
}

void CPropertyPageCoverage::OnOpenReport() {
    if (!LastWrittenPath().empty()) {
        // Building the URL from a local path keeps characters such as "#" part of the file name,
        // where parsing the text as a URL would start a fragment.
        m_openUrl(QUrl::fromLocalFile(FromPathText(LastWrittenPath())));
    }
}

void CPropertyPageCoverage::OnLastResultChanged() {
    // Without a written report the button is hidden as well as disabled.
    m_pOpenReport->setEnabled(!LastWrittenPath().empty());
    m_pOpenReport->setVisible(!LastWrittenPath().empty());
    // Results of other input stay to be seen, greyed, until the next run.
    m_pResults->setEnabled(LastResultIsCurrent());
}

}  // namespace ostrake
