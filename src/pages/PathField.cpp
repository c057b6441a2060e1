#include "pages/PathField.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "pages/PathText.h"

namespace ostrake {

namespace {

constexpr char kQuote = '"';

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The local paths of a drag, or none when it carries anything but local files and folders.
std::vector<std::string> DroppedPaths(const QMimeData* pData) {
    std::vector<std::string> paths;
    if (pData == nullptr || !pData->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : pData->urls()) {
        if (!url.isLocalFile()) {
            return {};
        }
        paths.push_back(ToPathText(url.toLocalFile()));
    }
    return paths;
}

class CPathDropFilter : public QObject {
public:
    CPathDropFilter(QLineEdit& edit, bool several)
        : QObject(&edit), m_edit(edit), m_several(several) {}

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pWatched != &m_edit) {
            return false;
        }
        switch (pEvent->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* pDrag = static_cast<QDropEvent*>(pEvent);
                if (Accepts(pDrag->mimeData())) {
                    pDrag->acceptProposedAction();
                } else {
                    pDrag->ignore();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* pDrop = static_cast<QDropEvent*>(pEvent);
                if (!Accepts(pDrop->mimeData())) {
                    pDrop->ignore();
                    return true;
                }
                // setText, not an edit at the cursor: the whole field becomes the dropped paths.
                m_edit.setText(JoinPathList(DroppedPaths(pDrop->mimeData())));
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
        return count == 1 || (m_several && count > 1);
    }

    QLineEdit& m_edit;
    bool m_several;
};

}  // namespace

QString JoinPathList(const std::vector<std::string>& paths) {
    if (paths.size() == 1 && (paths[0].empty() || paths[0][0] != kQuote)) {
        return FromPathText(paths[0]);
    }
    std::string text;
    for (const std::string& path : paths) {
        if (!text.empty()) {
            text += ' ';
        }
        text += kQuote;
        for (char c : path) {
            text += c;
            if (c == kQuote) {
                text += kQuote;
            }
        }
        text += kQuote;
    }
    return FromPathText(text);
}

std::vector<std::string> SplitPathList(const std::string& text) {
    if (text.empty() || text[0] != kQuote) {
        return {text};
    }
    std::vector<std::string> paths;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        std::string path;
        if (text[i] != kQuote) {
            // A bare word between quoted paths: up to the next blank.
            while (i < text.size() && !IsBlank(text[i])) {
                path += text[i++];
            }
        } else {
            ++i;
            // Up to the closing quote (or the end of an unclosed one); "" is a quote.
            while (i < text.size()) {
                if (text[i] == kQuote) {
                    if (i + 1 < text.size() && text[i + 1] == kQuote) {
                        path += kQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                path += text[i++];
            }
        }
        paths.push_back(path);
    }
    return paths;
}

void AcceptPathDrops(QLineEdit& edit, bool several) {
    edit.setAcceptDrops(true);
    edit.installEventFilter(new CPathDropFilter(edit, several));
}

}  // namespace ostrake
