#include "pack/MappingFile.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "pack/PackFormat.h"
#include "platform/LineReader.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace ostrake {
namespace {

constexpr char kLinkMagic[] = "TLNK:";
constexpr std::size_t kLinkMagicSize = sizeof kLinkMagic - 1;

std::vector<std::string> SplitTokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::size_t pos = 0;
    while (true) {
        pos = line.find_first_not_of(" \t\r\n", pos);
        if (pos == std::string::npos) {
            return tokens;
        }
        const std::size_t end = line.find_first_of(" \t\r\n", pos);
        tokens.push_back(line.substr(pos, end - pos));
        if (end == std::string::npos) {
            return tokens;
        }
        pos = end;
    }
}

// The trimmed value after a five-character directive; throws when it is empty.
std::string DirectiveValue(const std::string& line, const std::string& path) {
    std::string value = Trim(std::string_view(line).substr(5));
    if (value.empty()) {
        throw CInvalidMappingError("Invalid mapping file " + path + ": empty " + line.substr(0, 5) +
                                   " value");
    }
    return value;
}

// Throws CUnreadablePackError when path could not be opened or listed for a reason other than
// its absence or its kind.
void ThrowIfUnreadable(const std::string& path, const CFileResult& result) {
    const std::string message = DescribeUnreadable(path, result);
    if (!message.empty()) {
        throw CUnreadablePackError(message);
    }
}

// True when name, a file of a page folder, is the rectangle text of one of the entries (names
// "PAGE\RECT", their page parts pageSize long) alone or followed by "." and anything: the file
// a group of that entry may lend.
template <class Iterator>
bool MayLend(std::string_view name, Iterator entry, std::size_t count, std::size_t pageSize) {
    for (; count > 0; ++entry, --count) {
        const std::string_view rect = entry->name.substr(pageSize + 1);
        if (StartsWith(name, rect) && (name.size() == rect.size() || name[rect.size()] == '.')) {
            return true;
        }
    }
    return false;
}

// The folder entry to open a listed file by: name, relative to the folder it is opened in.
CFolderEntry ListedEntry(const CListedFile& listed, std::string_view name) {
    CFolderEntry entry;
    entry.name = name;
    entry.isDirectory = listed.isDirectory;
    entry.isSpecial = listed.isSpecial;
    return entry;
}

}  // namespace

CMappingFile::CMappingFile() = default;
CMappingFile::~CMappingFile() = default;

void CMappingFile::ReadFolder(const std::string& folder) {
    m_folder = folder;
    m_folderPrefix = JoinPath(folder, "");
    m_rootListing = &ListFolderCached(folder, &m_openFolder);
    try {
        ReadFiles(folder);
    } catch (const CInvalidMappingError&) {
        IndexEquivEntries();  // the files read before stay in the model
        IndexPageFolders();
        throw;
    }
    IndexEquivEntries();
    IndexPageFolders();
}

void CMappingFile::IndexPageFolders() {
    std::vector<std::pair<std::string_view, std::size_t>> names;
    names.reserve(m_folders.size() + m_rootListing->size());
    for (const auto& mapped : m_folders) {
        names.emplace_back(mapped.first, kMappedPage + names.size());
    }
    for (std::size_t i = 0; i < m_rootListing->size(); ++i) {
        names.emplace_back((*m_rootListing)[i].name, i);
    }
    m_pageFolders.Assign(names);  // a mapping entry holds over a folder of its name
    m_rootFolderListings.assign(m_rootListing->size(), nullptr);
}

void CMappingFile::ReadFiles(const std::string& folder) {
    for (const CListedFile& entry : *m_rootListing) {
        if (entry.isDirectory || entry.isSpecial) {
            continue;
        }
        const std::string path = JoinPath(folder, entry.name);
        const COpened<CLineReader> opened = CLineReader::Open(path);
        if (!opened) {
            ThrowIfUnreadable(path, opened.result);
            continue;
        }
        CLineReader* reader = opened.file.get();
        std::string line;
        if (!reader->ReadLine(line)) {
            continue;
        }
        if (StartsWith(line, kMappingHeader)) {
            ReadMapping(*reader, path);
        } else if (StartsWith(line, kEquivHeader)) {
            ReadEquivGroups(*reader);
        }
    }
}

void CMappingFile::ReadMapping(CLineReader& reader, const std::string& path) {
    bool rootSet = false;
    std::string root;
    std::string base;
    std::string line;
    while (reader.ReadLine(line)) {
        const std::size_t comment = line.find("//");
        if (comment != std::string::npos) {
            line.erase(comment);
        }
        if (!rootSet) {
            if (!StartsWith(line, "ROOT:")) {
                continue;
            }
            const std::string value = DirectiveValue(line, path);
            root = IsAbsolutePackValue(value) ? NativePackPath(value)
                                              : JoinPath(m_folder, NativePackPath(value));
            base = root;
            rootSet = true;
            continue;
        }
        if (StartsWith(line, "BASE:")) {
            const std::string value = DirectiveValue(line, path);
            base =
                IsAbsolutePackValue(value) ? NativePackPath(value) : root + NativePackPath(value);
            continue;
        }
        const std::vector<std::string> tokens = SplitTokens(line);
        if (tokens.size() == 2) {
            m_folders[tokens[0]] = base + NativePackPath(tokens[1]);
            m_roots[tokens[0]] = root;
        }
    }
}

void CMappingFile::ReadEquivGroups(CLineReader& reader) {
    CEquivBlocks blocks;
    std::string line;
    while (reader.ReadLine(line)) {
        const CEquivBlocks::Line kind = blocks.Read(line);
        if (kind == CEquivBlocks::Line::End) {
            ++m_nextGroup;
        }
        if (kind != CEquivBlocks::Line::Entry) {
            continue;
        }
        const std::string_view name = m_equivTexts.Add(TrimView(line));
        m_equivEntries.push_back({name, m_nextGroup});
        while (m_groupStart.size() <= static_cast<std::size_t>(m_nextGroup)) {
            m_groupStart.push_back(m_members.size());
        }
        m_members.push_back(name);
    }
    if (blocks.InGroup()) {
        ++m_nextGroup;  // a group left open by the end of its file must not run into the next file
    }
}

void CMappingFile::IndexEquivEntries() {
    // Readings of one name in read order, which is their groups' order.
    std::sort(m_equivEntries.begin(), m_equivEntries.end(),
              [](const CEquivEntry& a, const CEquivEntry& b) {
                  const int order = a.name.compare(b.name);
                  return order != 0 ? order < 0 : a.group < b.group;
              });
    // Of the readings of one name, the last (a later group) holds.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_equivEntries.size(); ++i) {
        if (i + 1 == m_equivEntries.size() ||
            m_equivEntries[i + 1].name != m_equivEntries[i].name) {
            m_equivEntries[kept++] = m_equivEntries[i];
        }
    }
    m_equivEntries.resize(kept);

    // Names with one page part and a backslash after it sort together: one range a page.
    m_pageRanges.clear();
    std::string_view lastPage;
    for (std::size_t i = 0; i < m_equivEntries.size(); ++i) {
        const std::string_view name = m_equivEntries[i].name;
        const std::size_t slash = name.find('\\');
        if (slash == std::string_view::npos) {
            continue;
        }
        const std::string_view page = name.substr(0, slash);  // as SplitName cuts it
        if (m_pageRanges.empty() || m_pageRanges.back().second != i || lastPage != page) {
            m_pageRanges.emplace_back(i, i);
            lastPage = page;
        }
        m_pageRanges.back().second = i + 1;
    }
    m_equivPagesIndexed = false;
}

const CTextIndex& CMappingFile::EquivPages() const {
    if (!m_equivPagesIndexed) {
        std::vector<std::pair<std::string_view, std::size_t>> pages;
        pages.reserve(m_pageRanges.size());
        for (std::size_t r = 0; r < m_pageRanges.size(); ++r) {
            pages.emplace_back(SplitName(m_equivEntries[m_pageRanges[r].first].name).page, r);
        }
        m_equivPages.Assign(pages);
        m_equivPagesIndexed = true;
    }
    return m_equivPages;
}

COpened<CReadFile> CMappingFile::OpenTexFile(const CTexFile& texFile) const {
    if (CFolder* folder = texFile.folder ? texFile.folder->Get() : nullptr) {
        return folder->OpenRead(ListedEntry(*texFile.entry, texFile.entry->name));
    }
    if (texFile.entry && m_openFolder && texFile.path.size() > m_folderPrefix.size() &&
        StartsWith(texFile.path, m_folderPrefix)) {
        // The path below the pack folder, opened in it: no look-up of the pack folder's own
        // path. A folder opens a name relative to itself (openat, or the joined path), so a
        // name with separators reaches the file as the listing of its own folder found it.
        return m_openFolder->OpenRead(ListedEntry(
            *texFile.entry, std::string_view(texFile.path).substr(m_folderPrefix.size())));
    }
    return GetFileSystem().OpenRead(texFile.path);
}

std::string CMappingFile::ResolveLink(CTexFile texFile, const std::string& root) const {
    if (texFile.mayLend) {
        const auto known = m_linkReads.find(texFile.entry);
        if (known != m_linkReads.end()) {
            if (!known->second.isLink) {
                return std::move(texFile.path);
            }
            FollowedLink(texFile.path);
            return root + NativePackPath(known->second.target);
        }
    }
    COpened<CReadFile> opened = OpenTexFile(texFile);
    if (!opened) {
        ThrowIfUnreadable(texFile.path, opened.result);
        return std::move(texFile.path);
    }
    std::unique_ptr<CReadFile> file = std::move(opened.file);
    CLinkRead read;
    // Most texture files are images: test the magic before reading a whole line.
    char magic[kLinkMagicSize];
    const bool magicRead = file->Read(magic, sizeof magic) == sizeof magic;
    if (magicRead && std::string_view(magic, sizeof magic) == kLinkMagic && file->Seek(0)) {
        CLineReader reader(std::move(file));
        std::string line;
        if (reader.ReadLine(line) && StartsWith(line, kLinkMagic)) {
            read.isLink = true;
            read.target = Trim(std::string_view(line).substr(kLinkMagicSize));
        }
    } else if (file->Seek(0)) {
        ReadImageFile(texFile.path, std::move(file));
    }
    if (read.isLink) {
        FollowedLink(texFile.path);
    }
    std::string resolved =
        read.isLink ? root + NativePackPath(read.target) : std::move(texFile.path);
    if (texFile.mayLend) {
        m_linkReads.emplace(texFile.entry, std::move(read));
    }
    return resolved;
}

std::string CMappingFileCheck::ResolveLink(CTexFile file, const std::string&) const {
    return std::move(file.path);
}

std::string CMappingFile::KeyFromDigest(const Md5Digest& digest) {
    std::string key;
    key.reserve(2 * digest.size());
    for (std::uint8_t byte : digest) {
        char text[3];
        std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(byte));
        key += text;
    }
    return key;
}

void CMappingFile::GetPagePaths(const std::string& key, std::string& root,
                                std::string& folder) const {
    const auto mapped = m_folders.find(key);
    if (mapped != m_folders.end()) {
        folder = mapped->second;
        root = m_roots.at(key);
        return;
    }
    root = JoinPath(m_folder, "");
    folder = JoinPath(m_folder, key);
}

std::string CMappingFile::GetPageFolder(const Md5Digest& digest) const {
    std::string root;
    std::string folder;
    GetPagePaths(KeyFromDigest(digest), root, folder);
    return folder;
}

bool CMappingFile::IsListedName(std::string_view key) const {
    return m_rootListing && !key.empty() && key != "." && key != ".." &&
           key.find(kPathSeparator) == std::string_view::npos;
}

CPackPage CMappingFile::LocatePage(std::string_view key) const {
    CPackPage page;
    page.key = key;
    page.folder = FindPageFolder(key);
    // Only entries whose page part is the key: a key with a backslash is no entry's page part.
    page.borrowed = !key.empty() && key.find('\\') == std::string_view::npos
                        ? EquivPages().Find(key)
                        : CTextIndex::kNone;
    return page;
}

const std::vector<CListedFile>* CMappingFile::ListPageFolder(std::string_view key,
                                                             std::size_t number, std::string& root,
                                                             std::string& folder,
                                                             std::unique_ptr<CFolder>* open) const {
    if (number == CTextIndex::kNone) {
        return nullptr;
    }
    if (number < m_rootFolderListings.size()) {
        root.assign(m_folderPrefix);
        folder.assign(m_folderPrefix).append(key);
        const std::vector<CListedFile>*& listing = m_rootFolderListings[number];
        if (!listing) {
            listing = &ListFolderCached(folder, open);
        }
        return listing;
    }
    GetPagePaths(std::string(key), root, folder);
    return &ListFolderCached(folder, open);
}

const std::vector<CListedFile>& CMappingFile::ListFolderCached(
    const std::string& folder, std::unique_ptr<CFolder>* open) const {
    auto cached = m_listings.find(folder);
    if (cached != m_listings.end()) {
        return cached->second;
    }
    std::vector<CFolderEntry>& entries = m_listed;
    COpened<CFolder> opened = GetFileSystem().OpenFolder(folder, &entries);
    if (!opened) {
        entries.clear();
        ThrowIfUnreadable(folder, opened.result);  // a missing folder lists as empty
    } else if (open) {
        *open = std::move(opened.file);
    }
    std::vector<CListedFile> listed(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        listed[i] = {m_listedNames.Add(entries[i].name), entries[i].isDirectory,
                     entries[i].isSpecial};
    }
    return m_listings.emplace(folder, std::move(listed)).first->second;
}

const CListedFile* CMappingFile::FindMemberFile(std::string_view member, std::string& path,
                                                std::string& root, std::string& folder) const {
    const CEntryName split = SplitName(member);
    const std::string_view rect = split.rect;
    if (split.page.empty()) {
        return nullptr;  // names no page, so no folder to look in
    }
    const std::vector<CListedFile>* listing =
        ListPageFolder(split.page, FindPageFolder(split.page), root, folder, nullptr);
    if (!listing) {
        return nullptr;
    }
    const std::vector<CListedFile>& entries = *listing;
    // Sorted: the bare name comes first, then the names that extend it, those with a character
    // below "." before those with "." (the first of which is wanted).
    auto it = std::lower_bound(
        entries.begin(), entries.end(), rect,
        [](const CListedFile& entry, std::string_view name) { return entry.name < name; });
    if (it == entries.end() || it->name != rect) {
        while (it != entries.end() && StartsWith(it->name, rect) && it->name.size() > rect.size() &&
               it->name[rect.size()] < '.') {
            ++it;
        }
        if (it == entries.end() || !StartsWith(it->name, rect) || it->name.size() <= rect.size() ||
            it->name[rect.size()] != '.') {
            return nullptr;
        }
    }
    if (it->isSpecial) {
        return nullptr;
    }
    JoinPath(folder, it->name, path);
    return &*it;
}

const CMappingFile::CGroupLenders& CMappingFile::GetGroupLenders(int group) const {
    const auto index = static_cast<std::size_t>(group);
    if (index >= m_lenders.size()) {
        m_lenders.resize(m_groupStart.size());
    }
    CGroupLenders* lenders = &m_lenders[index];
    if (lenders->looked) {
        return *lenders;
    }
    lenders->looked = true;
    const std::size_t end =
        index + 1 < m_groupStart.size() ? m_groupStart[index + 1] : m_members.size();
    std::string path;  // kept from member to member, and their room with them
    std::string root;
    std::string folder;
    for (std::size_t m = m_groupStart[index]; m < end; ++m) {
        const std::string_view member = m_members[m];
        if (lenders->first.found && member == lenders->first.member) {
            continue;
        }
        const CListedFile* file = FindMemberFile(member, path, root, folder);
        if (!file) {
            continue;
        }
        CLender& lender = lenders->first.found ? lenders->second : lenders->first;
        lender.found = true;
        lender.member = member;
        path = ResolveLink(CTexFile(std::move(path), nullptr, *file, true), root);
        lender.path = m_lenderPaths.Add(path);
        if (&lender == &lenders->second) {
            break;
        }
    }
    return *lenders;
}

std::vector<CTexEntry> CMappingFile::FindTextures(const std::string& key) const {
    return FindTextures(LocatePage(key));
}

std::vector<CTexEntry> CMappingFile::FindTextures(const CPackPage& page) const {
    std::vector<CTexEntry> result;
    FindTextures(page, result);
    return result;
}

void CMappingFile::FindTextures(const CPackPage& page, std::vector<CTexEntry>& result) const {
    // The entries already in result are written over, their paths' room used again.
    std::size_t count = 0;
    const auto next = [&result, &count]() -> CTexEntry& {
        if (count == result.size()) {
            result.emplace_back();
        }
        return result[count++];
    };
    const std::string& key = page.key;
    static const std::vector<CListedFile> kNoEntries;
    std::string root;
    std::string folder;
    std::unique_ptr<CFolder> open;
    const std::vector<CListedFile>* listing = ListPageFolder(key, page.folder, root, folder, &open);
    const std::vector<CListedFile>& entries = listing ? *listing : kNoEntries;
    auto borrowed = m_equivEntries.end();
    std::size_t borrowedCount = 0;
    const std::size_t range = page.borrowed;
    if (range != CTextIndex::kNone) {
        borrowed = m_equivEntries.begin() + static_cast<std::ptrdiff_t>(m_pageRanges[range].first);
        borrowedCount = m_pageRanges[range].second - m_pageRanges[range].first;
    }
    result.reserve(entries.size() + borrowedCount);

    std::vector<std::pair<const CListedFile*, CBox>> texFiles;
    std::vector<std::string_view> expected;
    for (const CListedFile& entry : entries) {
        CBox box;
        if (!entry.isSpecial && ParseBoxName(entry.name, box)) {
            texFiles.emplace_back(&entry, box);
            if (!entry.isDirectory) {
                expected.push_back(entry.name);
            }
        }
    }
    CPageFolder pageFolder(folder, std::move(open));
    pageFolder.ExpectReads(std::move(expected));
    for (const auto& [entry, box] : texFiles) {
        const bool mayLend = MayLend(entry->name, borrowed, borrowedCount, key.size());
        CTexEntry& found = next();
        found.box = box;
        JoinPath(folder, entry->name, found.path);
        found.path =
            ResolveLink(CTexFile(std::move(found.path), &pageFolder, *entry, mayLend), root);
    }

    for (auto it = borrowed; borrowedCount > 0; ++it, --borrowedCount) {
        CBox box;
        if (!ParseBoxName(it->name.substr(key.size() + 1), box)) {
            continue;
        }
        const CGroupLenders& lenders = GetGroupLenders(it->group);
        const CLender& lender = lenders.first.found && lenders.first.member != it->name
                                    ? lenders.first
                                    : lenders.second;
        if (lender.found) {
            CTexEntry& found = next();
            found.box = box;
            found.path.assign(lender.path);
        }
    }
    result.resize(count);
}

std::vector<CTexEntry> CMappingFile::FindTextures(const Md5Digest& digest) const {
    return FindTextures(KeyFromDigest(digest));
}

std::vector<std::string> CMappingFile::GetPageKeys() const {
    std::vector<std::string> keys;
    for (CPackPage& page : GetPages()) {
        keys.push_back(std::move(page.key));
    }
    return keys;
}

std::vector<CPackPage> CMappingFile::GetPages() const {
    // Three sorted runs merged: the key folders (the listing is sorted), the mapping keys, and
    // the page parts of the equivalence entries, which usually come sorted, those of one page
    // together (a hand-edited file need not: they are sorted here, cheaply when they are). Each
    // run carries what it knows of its pages.
    struct CFound {
        std::string_view key;
        std::size_t number;  // a folder's place in the listing, or a page's range of entries
    };
    std::vector<CFound> folders;
    const std::vector<CListedFile>& listing = ListFolderCached(m_folder);
    for (std::size_t i = 0; i < listing.size(); ++i) {
        if (listing[i].isDirectory && IsPageKey(listing[i].name)) {
            folders.push_back({listing[i].name, i});
        }
    }
    std::vector<std::string_view> mapped;
    for (const auto& entry : m_folders) {
        mapped.push_back(entry.first);
    }
    std::sort(mapped.begin(), mapped.end());
    // A range of entries is one page; an entry outside the ranges has no backslash and is a
    // page of its own name.
    std::vector<CFound> pages;
    std::size_t range = 0;
    for (std::size_t e = 0; e < m_equivEntries.size();) {
        std::string_view page = m_equivEntries[e].name;
        std::size_t number = CTextIndex::kNone;
        if (range < m_pageRanges.size() && m_pageRanges[range].first == e) {
            page = SplitName(page).page;
            number = range;
            e = m_pageRanges[range++].second;
        } else {
            ++e;
        }
        if (page.empty()) {
            continue;
        }
        if (pages.empty() || page != pages.back().key) {
            pages.push_back({page, number});
        } else if (number != CTextIndex::kNone) {
            pages.back().number = number;
        }
    }
    const auto byKeyThenRange = [](const CFound& a, const CFound& b) {
        const int order = a.key.compare(b.key);
        return order != 0 ? order < 0 : a.number < b.number;
    };
    if (!std::is_sorted(pages.begin(), pages.end(), byKeyThenRange)) {
        std::sort(pages.begin(), pages.end(), byKeyThenRange);
        // Of one page's readings the first holds: its range, where it has one.
        pages.erase(std::unique(pages.begin(), pages.end(),
                                [](const CFound& a, const CFound& b) { return a.key == b.key; }),
                    pages.end());
    }

    std::vector<CPackPage> result;
    result.reserve(folders.size() + mapped.size() + pages.size());
    auto folder = folders.begin();
    auto mapping = mapped.begin();
    auto page = pages.begin();
    // The pack folder's listing walked beside the keys, when its order is theirs: a page known
    // only to equivalence entries then needs no look-up to tell whether its folder is there.
    const bool walkListing =
        m_rootListing == &listing &&
        std::is_sorted(listing.begin(), listing.end(),
                       [](const CListedFile& a, const CListedFile& b) { return a.name < b.name; });
    std::size_t listed = 0;
    while (folder != folders.end() || mapping != mapped.end() || page != pages.end()) {
        // The least key of the three runs, and which of them hold it.
        std::string_view key;
        bool any = false;
        bool inFolders = false;
        bool inMapped = false;
        bool inPages = false;
        const auto consider = [&](std::string_view candidate, bool& in) {
            const int order = any ? candidate.compare(key) : -1;
            if (order < 0) {
                key = candidate;
                any = true;
                inFolders = inMapped = inPages = false;
            }
            in = order <= 0;
        };
        if (folder != folders.end()) {
            consider(folder->key, inFolders);
        }
        if (mapping != mapped.end()) {
            consider(*mapping, inMapped);
        }
        if (page != pages.end()) {
            consider(page->key, inPages);
        }
        CPackPage packPage;
        packPage.key = key;
        packPage.borrowed = inPages ? page->number : CTextIndex::kNone;
        if (inMapped || !IsListedName(key)) {
            packPage.folder = kPagePaths;  // a mapping entry's page, or a name of no listing
        } else if (inFolders) {
            packPage.folder = folder->number;
        } else if (walkListing) {
            while (listed < listing.size() && listing[listed].name < key) {
                ++listed;
            }
            packPage.folder =
                listed < listing.size() && listing[listed].name == key ? listed : CTextIndex::kNone;
        } else {
            packPage.folder = FindPageFolder(key);
        }
        folder += inFolders ? 1 : 0;
        mapping += inMapped ? 1 : 0;
        page += inPages ? 1 : 0;
        result.push_back(std::move(packPage));
    }
    return result;
}

}  // namespace ostrake
