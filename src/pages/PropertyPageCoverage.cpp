#include "pages/PropertyPageCoverage.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "coverage/CoverageOperation.h"
#include "coverage/CoverageReport.h"
#include "pages/PageDialogs.h"
#include "pages/PathField.h"
#include "platform/Text.h"

namespace ostrake {
namespace {

constexpr int kPageRole = Qt::UserRole;

// Passes everything on to the window's interaction and keeps the path of the report written.
class CWrittenPathUi : public CForwardingUi {
public:
    using CForwardingUi::CForwardingUi;
    void ShowResult(const std::string& text, const std::string& writtenPath) override {
        m_writtenPath = writtenPath;
        CForwardingUi::ShowResult(text, writtenPath);
    }

    std::string m_writtenPath;
};

QStringList CountTexts(const QString& name, std::size_t pages, const CCoverageCounts& counts) {
    return {name,
            pages == 0 ? QString() : QString::number(pages),
            QString::number(counts.Rectangles()),
            QString::number(counts.supplied),
            QString::number(counts.partly),
            QString::number(counts.missing),
            QStringLiteral("%1%").arg(counts.PixelPercent())};
}

}  // namespace

CCoveragePictureView::CCoveragePictureView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CCoveragePictureView::SetPage(const CCoveragePage* page) {
    m_page = page;
    m_image = QImage();
    if (page != nullptr) {
        const int size = CCoveragePage::kSize * kScale;
        const std::vector<std::uint32_t> pixels = CoveragePicture(*page, kScale);
        m_image = QImage(size, size, QImage::Format_RGB32);
        for (int y = 0; y < size; ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            for (int x = 0; x < size; ++x) {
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
    const int x = pos.x() / kScale;
    const int y = pos.y() / kScale;
    // The picture outlines missing over partly over supplied.
    for (const CoverageStatus status :
         {CoverageStatus::Missing, CoverageStatus::Partly, CoverageStatus::Supplied}) {
        for (auto it = m_page->rects.rbegin(); it != m_page->rects.rend(); ++it) {
            const CBox& box = it->box;
            if (it->status == status && box.m_x0 <= x && x < box.m_x1 && box.m_y0 <= y &&
                y < box.m_y1) {
                return QString::fromStdString(m_page->EntryName(box) + ": " +
                                              CoverageStatusName(status));
            }
        }
    }
    return QString();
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
    : CPropertyPageBase(dialogs, QStringLiteral("Coverage"),
                        QStringLiteral("Report what a texture pack supplies for levels"), parent),
      m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    // The pack folder is the one the Check and List pages work on.
    AddFieldRow(QStringLiteral("&Pack folder:"), QStringLiteral("packFolder"), m_packFolder,
                QStringLiteral("pack/texturesFolder"), FieldKind::Folder,
                QStringLiteral("browseFolder"));
    AddFieldRow(QStringLiteral("&Level files:"), QStringLiteral("levelFiles"), m_levelFiles,
                QStringLiteral("coverage/levelFiles"), FieldKind::SeveralFiles,
                QStringLiteral("browseLevelFiles"),
                {QStringLiteral("Level File (*.phd *.tub)"), QStringLiteral("All files (*)")});
    m_pCoverage = AddActionButton(QStringLiteral("C&overage"), QStringLiteral("coverage"));
    connect(m_pCoverage, &QPushButton::clicked, this, [this] { OnCoverage(); });

    // The results appear below the group after the first run, and then take the room the
    // other pages leave empty; until then the page asks no more room than they do.
    m_pResults = new QWidget(this);
    m_pResults->setObjectName(QStringLiteral("results"));
    m_pTotal = new QLabel(m_pResults);
    m_pTotal->setObjectName(QStringLiteral("total"));
    m_pTable = new QTreeWidget(m_pResults);
    m_pTable->setObjectName(QStringLiteral("coverageTable"));
    m_pTable->setHeaderLabels({QStringLiteral("Level / page"), QStringLiteral("Pages"),
                               QStringLiteral("Rectangles"), QStringLiteral("Supplied"),
                               QStringLiteral("Partly"), QStringLiteral("Missing"),
                               QStringLiteral("Pixels")});
    m_pTable->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pPicture = new CCoveragePictureView(m_pResults);
    m_pPicture->setObjectName(QStringLiteral("picture"));
    m_pOpenReport = new QPushButton(QStringLiteral("Open r&eport"), m_pResults);
    m_pOpenReport->setObjectName(QStringLiteral("openReport"));
    m_pOpenReport->setEnabled(false);

    auto* pResults = new QHBoxLayout(m_pResults);
    pResults->setContentsMargins(0, 0, 0, 0);
    auto* pLeft = new QVBoxLayout;
    pLeft->addWidget(m_pTotal);
    pLeft->addWidget(m_pTable, 1);
    auto* pOpenRow = new QHBoxLayout;
    pOpenRow->addStretch(1);
    pOpenRow->addWidget(m_pOpenReport);
    pLeft->addLayout(pOpenRow);
    pResults->addLayout(pLeft, 1);
    pResults->addWidget(m_pPicture, 0, Qt::AlignTop);
    m_pResults->hide();
    auto* pPageLayout = qobject_cast<QVBoxLayout*>(layout());
    const int stretch = pPageLayout->count() - 1;
    pPageLayout->insertWidget(stretch, m_pResults, 1);
    pPageLayout->setStretch(stretch + 1, 0);

    connect(m_pTable, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
    connect(m_pOpenReport, &QPushButton::clicked, this, [this] { OnOpenReport(); });
    LoadFields();
}

std::vector<std::string> CPropertyPageCoverage::LevelFiles() const {
    return SplitPathList(m_levelFiles);
}

void CPropertyPageCoverage::OnCoverage() {
    const std::vector<std::string> levels = LevelFiles();
    CCoverageResult result;
    std::string written;
    const OperationStatus status = RunOperation(m_packFolder, [&](CUserInteraction& ui) {
        CWrittenPathUi recording(ui);
        const OperationStatus s = RunCoverage(m_packFolder, levels, recording, "", &result);
        written = recording.m_writtenPath;
        return s;
    });
    if (status != OperationStatus::Succeeded) {
        return;
    }
    m_result = std::move(result);
    m_htmlPath = written;
    ShowResult();
}

void CPropertyPageCoverage::ShowResult() {
    m_pPicture->SetPage(nullptr);
    m_pTable->clear();
    m_pTotal->setText(QString::fromStdString(CoverageTotalLine(m_result)));
    QTreeWidgetItem* pFirstPage = nullptr;
    for (const CCoverageLevel& level : m_result.levels) {
        auto* pLevel = new QTreeWidgetItem(m_pTable, CountTexts(QString::fromStdString(level.name),
                                                                level.pages.size(), level.counts));
        pLevel->setToolTip(0, QString::fromStdString(level.file));
        for (const CLevelPage& page : level.pages) {
            auto* pPage = new QTreeWidgetItem(
                pLevel,
                CountTexts(QString::fromStdString(m_result.pages[page.page].key), 0, page.counts));
            pPage->setData(0, kPageRole, static_cast<qulonglong>(page.page));
            if (pFirstPage == nullptr) {
                pFirstPage = pPage;
            }
        }
    }
    m_pTable->expandAll();
    // Every column in view beside the picture, the scroll bar included.
    m_pTable->header()->resizeSections(QHeaderView::ResizeToContents);
    m_pTable->setMinimumWidth(m_pTable->header()->length() + 2 * m_pTable->frameWidth() +
                              m_pTable->verticalScrollBar()->sizeHint().width());
    if (pFirstPage != nullptr) {
        m_pTable->setCurrentItem(pFirstPage);
    }
    m_pOpenReport->setEnabled(!m_htmlPath.empty());
    if (m_pResults->isHidden()) {
        m_pResults->show();
        if (QWidget* pWindow = window(); pWindow != this) {
            pWindow->resize(pWindow->size().expandedTo(pWindow->sizeHint()));
        }
    }
}

void CPropertyPageCoverage::OnSelectionChanged() {
    const QTreeWidgetItem* pItem = m_pTable->currentItem();
    if (pItem == nullptr || !pItem->data(0, kPageRole).isValid()) {
        return;
    }
    const auto index = static_cast<std::size_t>(pItem->data(0, kPageRole).toULongLong());
    if (index < m_result.pages.size()) {
        m_pPicture->SetPage(&m_result.pages[index]);
    }
}

void CPropertyPageCoverage::OnOpenReport() {
    if (!m_htmlPath.empty()) {
        m_openUrl(QUrl::fromLocalFile(QString::fromStdString(m_htmlPath)));
    }
}

bool CPropertyPageCoverage::OnUpdateCoverage() const {
    return !m_packFolder.empty() && !m_levelFiles.empty();
}

void CPropertyPageCoverage::UpdateDialogControls() {
    m_pCoverage->setEnabled(OnUpdateCoverage());
}

}  // namespace ostrake
