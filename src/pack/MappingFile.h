// CMappingFile: the in-memory model of one texture pack folder (mapping files, equivalence
// groups, link files, page folders) and the lookups made on it; CMappingFileCheck reports
// link files as themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "box/Box.h"
#include "platform/FileSystem.h"
#include "platform/Md5.h"
#include "platform/Text.h"

namespace ostrake {

class CLineReader;

// One rectangle that a pack supplies, with the path of the image that supplies it.
struct CTexEntry {
    CBox box;
    std::string path;
};

// A page folder as its files are worked through: held open for reading them, opened at the
// first need when its listing was made earlier.
class CPageFolder {
public:
    CPageFolder(std::string path, std::unique_ptr<CFolder> open)
        : m_path(std::move(path)), m_open(std::move(open)), m_tried(m_open != nullptr) {}
    // The open folder; null when it cannot be opened (its files are then opened by path).
    CFolder* Get() {
        if (!m_tried) {
            m_tried = true;
            m_open = GetFileSystem().OpenFolder(m_path, nullptr).file;
            if (m_open && !m_expected.empty()) {
                m_open->ExpectReads(m_expected);
            }
        }
        return m_open.get();
    }
    // The files that may be opened, in their order (see CFolder::ExpectReads); said to the
    // folder when it is opened, so that a lookup that opens none opens no folder.
    void ExpectReads(std::vector<std::string_view> names) {
        if (m_open) {
            m_open->ExpectReads(names);
        } else {
            m_expected = std::move(names);
        }
    }

private:
    std::string m_path;
    std::unique_ptr<CFolder> m_open;
    bool m_tried;
    std::vector<std::string_view> m_expected;
};

// A file of a folder as the model keeps its listing: the name a view into the model's own store
// of names, so that a pack of many files costs few blocks to hold and to free.
struct CListedFile {
    std::string_view name;
    bool isDirectory = false;
    bool isSpecial = false;  // a device, FIFO or socket: never opened
};

// A texture file as the model meets it: its path and, when the model listed its folder, that
// folder's listing of the file and, while the folder is worked through, the folder itself. A
// file that an equivalence group may lend is read once, for its page and its group alike.
struct CTexFile {
    CTexFile(std::string filePath) : path(std::move(filePath)) {}  // NOLINT: a path is a file
    CTexFile(std::string filePath, CPageFolder* pageFolder, const CListedFile& listed,
             bool lendable)
        : path(std::move(filePath)), folder(pageFolder), entry(&listed), mayLend(lendable) {}

    std::string path;
    CPageFolder* folder = nullptr;
    const CListedFile* entry = nullptr;
    bool mayLend = false;
};

// A page the pack knows, as GetPages gives it: its key and where the model found its folder and
// the entries it borrows by, so that FindTextures need not search for them again. The numbers
// mean something only to the model that gave them.
struct CPackPage {
    std::string key;
    std::size_t folder = 0;    // where its folder is
    std::size_t borrowed = 0;  // its range of equivalence entries
};

// A mapping file whose "ROOT:" or "BASE:" value is empty. The text names the file, e.g.
// "Invalid mapping file <path>: empty ROOT: value"; operations show it and end.
class CInvalidMappingError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A file or folder of the pack that exists but cannot be read (no permission, a damaged
// disk): "Cannot read <path>: <reason>" (DescribeUnreadable). It ends an operation as an invalid
// mapping file does, so every handler of CInvalidMappingError reports it; files and folders that
// are missing or not of a form the pack uses (a device, a FIFO) are skipped silently instead.
class CUnreadablePackError : public CInvalidMappingError {
public:
    using CInvalidMappingError::CInvalidMappingError;
};

// Folder listings, and the file each equivalence group lends, are cached: a folder is listed
// once, at its first use, and that listing serves the model for the rest of its life (a folder
// missing then stays empty); files added or removed later are not seen. A page folder directly
// in the pack folder that the pack folder's listing lacks is missing without being looked for. This
// is safe for the capture, which reads its root once and looks every page up before it writes any
// region bitmap: its downloads add only page folders and "Complete.bmp", which is no texture file
// and no file of an entry written in the rectangle notation.
class CMappingFile {
public:
    CMappingFile();
    virtual ~CMappingFile();
    CMappingFile(const CMappingFile&) = delete;
    CMappingFile& operator=(const CMappingFile&) = delete;

    // Reads every mapping file and equivalence file directly in folder (sorted by name).
    // A missing folder gives an empty model. Throws CInvalidMappingError for an empty "ROOT:"
    // or "BASE:" value, CUnreadablePackError for the folder or a file in it that exists but
    // cannot be read; the files read before it stay in the model.
    void ReadFolder(const std::string& folder);

    // The image a texture file stands for: root + the target of a "TLNK:" link file, else
    // the path itself. Throws CUnreadablePackError when the file exists but cannot be read.
    virtual std::string ResolveLink(CTexFile file, const std::string& root) const;

    // 32 upper-case hexadecimal digits, two per digest byte in digest order.
    static std::string KeyFromDigest(const Md5Digest& digest);

    // The root and the folder of a page: from a mapping entry, else m_folder + separator
    // (+ key).
    void GetPagePaths(const std::string& key, std::string& root, std::string& folder) const;
    std::string GetPageFolder(const Md5Digest& digest) const;

    // The rectangles the pack supplies for a page: its own texture files (links resolved),
    // in name order, then those borrowed through equivalence groups by the entries whose page
    // part is key, in entry order. A missing folder supplies nothing, and devices and FIFOs
    // are no texture files. Throws CUnreadablePackError for a page folder or texture file that
    // exists but cannot be read.
    std::vector<CTexEntry> FindTextures(const std::string& key) const;
    std::vector<CTexEntry> FindTextures(const Md5Digest& digest) const;
    // The same for a page that GetPages gave.
    std::vector<CTexEntry> FindTextures(const CPackPage& page) const;
    // The same into result, whose entries serve again: a run of pages allocates little.
    void FindTextures(const CPackPage& page, std::vector<CTexEntry>& result) const;

    // Every page the pack knows, ascending, without duplicates: upper-case key folders,
    // mapping keys and the non-empty page parts of equivalence entries. Throws
    // CUnreadablePackError as ReadFolder does.
    std::vector<std::string> GetPageKeys() const;
    // The same pages, each with where the model found it.
    std::vector<CPackPage> GetPages() const;

protected:
    // Given each texture file that is no link, open at its start, when the model has read it
    // (once a file): a model that reads the image too reads it here, without a second open.
    // The default closes it.
    virtual void ReadImageFile(const std::string& /*path*/,
                               std::unique_ptr<CReadFile> /*file*/) const {}
    // Told of each link file that ResolveLink follows, each time it does.
    virtual void FollowedLink(const std::string& /*path*/) const {}

    // The rest of a mapping file at path (named in the error). Throws CInvalidMappingError.
    void ReadMapping(CLineReader& reader, const std::string& path);
    // The rest of an equivalence file. Group numbers go on from the previous file.
    void ReadEquivGroups(CLineReader& reader);

    std::string m_folder;
    std::unordered_map<std::string, std::string> m_roots;
    std::unordered_map<std::string, std::string> m_folders;

private:
    // An entry of the equivalence files and the group it was last read in.
    struct CEquivEntry {
        std::string_view name;
        int group;
    };

    // What reading a texture file that a group may lend found: a link and its target as
    // written, or no link.
    struct CLinkRead {
        bool isLink = false;
        std::string target;
    };

    // A group member whose page folder holds a file for the member's rectangle.
    struct CLender {
        bool found = false;
        std::string_view member;  // in m_equivTexts
        std::string_view path;    // after ResolveLink with the member's root, in m_lenderPaths
    };
    // The first lender of a group, and the first one with another entry name (the one that
    // serves when the borrowing entry is the first lender itself).
    struct CGroupLenders {
        bool looked = false;
        CLender first;
        CLender second;
    };

    // The listing of folder, made at its first use. When it is made now and open is given, the
    // folder stays open in *open for reading its files. Throws CUnreadablePackError for a folder
    // that exists but cannot be listed.
    const std::vector<CListedFile>& ListFolderCached(
        const std::string& folder, std::unique_ptr<CFolder>* open = nullptr) const;
    const CGroupLenders& GetGroupLenders(int group) const;
    // Where the page of key is, as CPackPage says it.
    CPackPage LocatePage(std::string_view key) const;
    // True when the pack folder's listing tells whether key has a folder there: the listing
    // was read and key is a plain name.
    bool IsListedName(std::string_view key) const;
    // A page's folder number from m_pageFolders' number for its key: the key's place in the pack
    // folder's listing, kPagePaths when its paths must be worked out (a mapping entry names
    // it), kNone when its folder is missing.
    std::size_t PageFolderNumber(std::size_t found) const {
        return found == CTextIndex::kNone || found < m_rootFolderListings.size() ? found
                                                                                 : kPagePaths;
    }
    // The same for key, looked up.
    std::size_t FindPageFolder(std::string_view key) const {
        return IsListedName(key) ? PageFolderNumber(m_pageFolders.Find(key)) : kPagePaths;
    }
    // The listing of a page's folder, made at its first use as ListFolderCached's, with the
    // page's root and folder; null, and the paths left as they were, when the page has no
    // mapping entry and the pack folder's listing lacks its folder. number: PageFolderNumber's.
    const std::vector<CListedFile>* ListPageFolder(std::string_view key, std::size_t number,
                                                   std::string& root, std::string& folder,
                                                   std::unique_ptr<CFolder>* open) const;
    // The listing of the first name in the member's page folder that is its rectangle text,
    // alone or followed by "." and anything, and its path; null when there is none.
    // folder: room for the member's page folder.
    const CListedFile* FindMemberFile(std::string_view member, std::string& path, std::string& root,
                                      std::string& folder) const;
    // Opens a texture file: through its page folder when that is worked through, else through
    // the pack folder when it lies below it and was listed, else by its path.
    COpened<CReadFile> OpenTexFile(const CTexFile& texFile) const;

    // The mapping and equivalence files directly in folder, in name order.
    void ReadFiles(const std::string& folder);
    // Sorts m_equivEntries and keeps the last reading of each name.
    void IndexEquivEntries();
    // m_equivPages, made now when it is not yet.
    const CTextIndex& EquivPages() const;
    // Fills m_pageFolders.
    void IndexPageFolders();

    int m_nextGroup = 0;
    CTextStore m_equivTexts;  // the texts of every entry read
    // Sorted by name, one per name, once ReadFolder has read the files.
    std::vector<CEquivEntry> m_equivEntries;
    // Every entry as read, by group: group g's are those from m_groupStart[g] to the next
    // group's start (or the end).
    std::vector<std::string_view> m_members;
    std::vector<std::size_t> m_groupStart;
    // Group number to its lenders, once looked for, and their paths.
    mutable std::vector<CGroupLenders> m_lenders;
    mutable CTextStore m_lenderPaths;
    // The listing of m_folder once read, and the names a page folder may have: the keys of
    // mapping entries, numbered from kMappedPage, and the names of that listing, numbered by
    // their place in it.
    const std::vector<CListedFile>* m_rootListing = nullptr;
    static constexpr std::size_t kMappedPage = static_cast<std::size_t>(1) << 62;
    static constexpr std::size_t kPagePaths = kMappedPage - 1;
    CTextIndex m_pageFolders;
    // By place in m_rootListing, the listing of that folder once made (in m_listings): a page
    // folder found again costs no look-up of its path.
    mutable std::vector<const std::vector<CListedFile>*> m_rootFolderListings;
    // Page part of equivalence entries -> the range of m_equivEntries whose names begin with
    // it and a backslash (all such names sort together), in m_pageRanges.
    // Made at its first use: pages given by GetPages need it not.
    mutable CTextIndex m_equivPages;
    mutable bool m_equivPagesIndexed = false;
    std::vector<std::pair<std::size_t, std::size_t>> m_pageRanges;
    mutable std::unordered_map<std::string, std::vector<CListedFile>> m_listings;
    mutable CTextStore m_listedNames;            // the names of every listing
    mutable std::vector<CFolderEntry> m_listed;  // room for a listing as the system gives it
    // The pack folder, held open for the files below it that are read outside their page, and
    // the text its paths begin with.
    std::unique_ptr<CFolder> m_openFolder;
    std::string m_folderPrefix;
    // The files a group may lend, once read, by their listing.
    mutable std::unordered_map<const CListedFile*, CLinkRead> m_linkReads;
};

class CMappingFileCheck : public CMappingFile {
public:
    // The path unchanged: a link is reported as the link file itself.
    std::string ResolveLink(CTexFile file, const std::string& root) const override;
};

}  // namespace ostrake
