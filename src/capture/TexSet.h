// The rectangles that a capture keeps for one texture page: CTexElement (a rectangle and the
// file that holds its pixels), its factory, and CTexSet, a list walked from newest to oldest.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "box/Box.h"
#include "image/BmpWriter.h"
#include "pack/MappingFile.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace ostrake {

class CTexElement : public CBox {
public:
    CTexElement() = default;
    CTexElement(const CBox& box, std::string path)
        : CBox(box.m_x0, box.m_x1, box.m_y0, box.m_y1), m_path(std::move(path)) {}

    const std::string& GetPath() const { return m_path; }

    std::string m_path;
};

class CTexElementFactory {
public:
    virtual ~CTexElementFactory() = default;
    virtual std::unique_ptr<CTexElement> Create(const CBox& box, const std::string& path) {
        return std::make_unique<CTexElement>(box, path);
    }
    virtual std::unique_ptr<CTexElement> CreateDefault() { return std::make_unique<CTexElement>(); }
};

// A singly linked list of elements; links are only inserted at the head. The set never sorts,
// merges or checks its elements: that is the page partition's work.
template <class TElement, class TFactory>
class CTexSet {
public:
    class CLink {
    public:
        explicit CLink(std::unique_ptr<TElement> element) : m_pElement(std::move(element)) {}
        virtual ~CLink() = default;

        std::unique_ptr<TElement> m_pElement;
        bool m_bMarked = false;
        std::unique_ptr<CLink> m_pNext;
    };

    explicit CTexSet(std::unique_ptr<TFactory> factory) : m_pFactory(std::move(factory)) {}
    virtual ~CTexSet() {
        // Unlinks one cell at a time, so a long list does not recurse through its destructors.
        while (m_pHead) {
            m_pHead = std::move(m_pHead->m_pNext);
        }
    }
    CTexSet(const CTexSet&) = delete;
    CTexSet& operator=(const CTexSet&) = delete;

    // A walk: First, then while More: Current (and perhaps MarkCurrent), Next.
    void First() { m_pCurrent = m_pHead.get(); }
    bool More() const { return m_pCurrent != nullptr; }
    TElement* Current() const { return m_pCurrent->m_pElement.get(); }
    void MarkCurrent() { m_pCurrent->m_bMarked = true; }
    void Next() { m_pCurrent = m_pCurrent->m_pNext.get(); }

    // Removes every marked link, keeping the others in their order. With deleteFiles, each
    // removed element's own region file (one lying directly in the set's folder whose name
    // gives the element's rectangle) is deleted; a file it borrowed from elsewhere, or the
    // target of a link, is left alone. Returns the paths of own files that could not be
    // deleted and are still there. The cursor is cleared; walk again from First.
    std::vector<std::string> RemoveMarked(bool deleteFiles) {
        std::vector<std::string> notDeleted;
        m_pCurrent = nullptr;
        std::unique_ptr<CLink>* pLink = &m_pHead;
        while (*pLink) {
            if (!(*pLink)->m_bMarked) {
                pLink = &(*pLink)->m_pNext;
                continue;
            }
            std::unique_ptr<CLink> removed = std::move(*pLink);
            *pLink = std::move(removed->m_pNext);
            if (deleteFiles && IsOwnFile(*removed->m_pElement)) {
                DeleteOwnFile(removed->m_pElement->GetPath(), notDeleted);
            }
        }
        return notDeleted;
    }

    // Writes the region bitmap of box into the set's folder, named by the rectangle, and
    // inserts an element for it at the head whether or not the write succeeded. Returns true
    // when the bitmap was written completely.
    bool Add(const CBox& box, const CBmpWriter& writer) {
        const std::string path = JoinPath(m_folder, box.Text() + ".bmp");
        const bool written = writer.Write(path, &box);
        Insert(box, path);
        return written;
    }

    // Sets the folder and inserts one element per entry, in list order, so the last entry
    // becomes the newest. Nothing is written, opened or tested; elements already present stay.
    void Load(const std::string& folder, const std::vector<CTexEntry>& entries) {
        m_folder = folder;
        for (const CTexEntry& entry : entries) {
            Insert(entry.box, entry.path);
        }
    }

    const std::string& GetFolder() const { return m_folder; }

    // The elements from newest to oldest, without moving the cursor.
    std::vector<const TElement*> Elements() const {
        std::vector<const TElement*> elements;
        for (const CLink* link = m_pHead.get(); link != nullptr; link = link->m_pNext.get()) {
            elements.push_back(link->m_pElement.get());
        }
        return elements;
    }

private:
    void Insert(const CBox& box, const std::string& path) {
        auto link = std::make_unique<CLink>(m_pFactory->Create(box, path));
        link->m_pNext = std::move(m_pHead);
        m_pHead = std::move(link);
    }

    bool IsOwnFile(const TElement& element) const {
        const std::string prefix = JoinPath(m_folder, "");
        const std::string& path = element.GetPath();
        if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) {
            return false;
        }
        const std::string name = path.substr(prefix.size());
        CBox named;
        return name.find(kPathSeparator) == std::string::npos && ParseBoxName(name, named) &&
               named == element;
    }

    static void DeleteOwnFile(const std::string& path, std::vector<std::string>& notDeleted) {
        CFileSystem& fileSystem = GetFileSystem();
        // A file already gone (an equal element removed it before) is no failure.
        if (!fileSystem.DeleteFile(path) &&
            (fileSystem.IsFolder(path) || fileSystem.OpenRead(path) != nullptr)) {
            notDeleted.push_back(path);
        }
    }

    std::unique_ptr<CLink> m_pHead;
    CLink* m_pCurrent = nullptr;
    std::string m_folder;
    std::unique_ptr<TFactory> m_pFactory;
};

}  // namespace ostrake
