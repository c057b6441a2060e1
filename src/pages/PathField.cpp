/*
 * Gives a line edit drag and drop of local paths through an event filter, which sees the events
 * before the edit does. Drag and drop events apply one acceptance test, so the cursor shown during
 * a drag agrees with what a drop will do. An accepted drop replaces the text, and the edit's
 * textChanged signal then tells its listeners as for typing.
 */
#include "pages/PathField.h"

#include <string>
#include <vector>

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "pages/PathText.h"
#include "pages/model/PathList.h"

namespace ostrake {

namespace {

// The local paths of a drag, or none when it carries anything but local files and folders.
std::vector<std::string> DroppedPaths(const QMimeData* pData) {
    std::vector<std::string> paths;
    if (pData == nullptr || !pData->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : pData->urls()) {
        if (!url.isLocalFile()) {
            // One URL that is not local empties the whole result, so a mixed drag is refused, not
            // taken in part.
            return {};
        }
        paths.push_back(ToPathText(url.toLocalFile()));
    }
    return paths;
}

class CPathDropFilter : public QObject {
public:
    // The edit is also the QObject parent: it deletes the filter with itself, which keeps m_edit
    // valid and leaves nothing for AcceptPathDrops to free.
    CPathDropFilter(QLineEdit& edit, bool several)
        : QObject(&edit), m_edit(edit), m_several(several) {}

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pWatched != &m_edit) {
            return false;
        }
        switch (pEvent->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // Qt's drag enter and drag move events derive from QDropEvent, so one cast serves
                // both.
                auto* pDrag = static_cast<QDropEvent*>(pEvent);
                if (Accepts(pDrag->mimeData())) {
                    pDrag->acceptProposedAction();
                } else {
                    pDrag->ignore();
                }
                // True ends the handling here, for refused drags too; otherwise the line edit
                // would go on to treat the drag as text.
                return true;
            }
            case QEvent::Drop: {
                auto* pDrop = static_cast<QDropEvent*>(pEvent);
                if (!Accepts(pDrop->mimeData())) {
                    pDrop->ignore();
                    return true;
                }
                // setText, not an edit at the cursor: the whole field becomes the dropped paths.
                m_edit.setText(FromPathText(JoinPathList(DroppedPaths(pDrop->mimeData()))));
                m_edit.setFocus(Qt::OtherFocusReason);
                pDrop->acceptProposedAction();
                return true;
            }
            default:
                return false;
        }
    }

private:
    bool Accepts(const QMimeData* pData) const {
        const std::size_t count = DroppedPaths(pData).size();
        // Three files give a count of 3 and need m_several; a count of 0, from an empty or refused
        // list, fails either way.
        return count == 1 || (m_several && count > 1);
    }

    QLineEdit& m_edit;
    bool m_several;
};

}  // namespace

void AcceptPathDrops(QLineEdit& edit, bool several) {
    edit.setAcceptDrops(true);
    edit.installEventFilter(new CPathDropFilter(edit, several));
}

}  // namespace ostrake
