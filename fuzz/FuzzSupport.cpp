/*
 * Keeps a whole file system in one sorted map from normalised absolute path to node, so that a
 * fuzz target runs the program's file code without a disk, and holds the helpers that decode input
 * and report a broken rule. Targets put their starting files in with AddFile and AddFolder, the
 * program then works through the open, rename, delete and list calls, and Find and Files show what
 * is left. A file's bytes sit in a shared buffer that the node, its readers and its writers hold
 * together. Failures come back as fixed results, and the calls that return them leave the map as
 * it was.
 */
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ostrake::fuzz {
namespace {

// The failures of the file system in memory, in the words of a POSIX system.
const CFileResult kMissing{FileFailure::Missing, "No such file or directory"};
// Given when a folder stands where a file is to be written or renamed to; opening a folder for
// reading succeeds instead.
const CFileResult kIsFolder{FileFailure::WrongType, "Is a directory"};
const CFileResult kExists{FileFailure::Other, "File exists"};
const CFileResult kNotEmpty{FileFailure::Other, "Directory not empty"};

// Holds the buffer and not the node, so a file deleted or renamed while open can still be read to
// its end. Bytes that a writer appends to the same buffer become readable at once.
class CMemoryReadFile : public CReadFile {
public:
    explicit CMemoryReadFile(std::shared_ptr<std::string> bytes, bool isFolder)
        : m_bytes(std::move(bytes)), m_isFolder(isFolder) {}
    std::size_t Read(void* buffer, std::size_t size) override {
        if (m_isFolder || m_position >= m_bytes->size()) {
            return 0;
        }
        // The test above keeps this subtraction from wrapping after a seek past the end. With 10
        // bytes, position 8 and a size of 4096, count is 2, and the next read gives 0.
        const std::size_t count = std::min(size, m_bytes->size() - m_position);
        std::memcpy(buffer, m_bytes->data() + m_position, count);
        m_position += count;
        return count;
    }
    // Like a stdio stream, a seek past the end succeeds.
    bool Seek(std::int64_t position) override {
        if (position < 0) {
            return false;
        }
        m_position = static_cast<std::size_t>(position);
        return true;
    }
    std::int64_t Tell() const override { return static_cast<std::int64_t>(m_position); }
    std::int64_t Size() const override {
        return m_isFolder ? -1 : static_cast<std::int64_t>(m_bytes->size());
    }

private:
    std::shared_ptr<std::string> m_bytes;
    bool m_isFolder;
    std::size_t m_position = 0;
};

// Appends straight to the node's buffer, so written bytes are in the file before Close. After
// Close every Write fails.
class CMemoryWriteFile : public CWriteFile {
public:
    CMemoryWriteFile(std::shared_ptr<std::string> bytes, WriteMode mode)
        : m_bytes(std::move(bytes)), m_mode(mode) {}
    bool Write(const void* data, std::size_t size) override {
        if (m_closed) {
            return false;
        }
        const char* text = static_cast<const char*>(data);
        if (m_mode == WriteMode::Binary) {
            m_bytes->append(text, size);
            return true;
        }
        // Outside binary mode each line feed gains a carriage return, whatever stands before it:
        // "a\n" is stored as "a\r\n", and "a\r\n" as "a\r\r\n".
        for (std::size_t i = 0; i < size; ++i) {
            if (text[i] == '\n') {
                m_bytes->push_back('\r');
            }
            m_bytes->push_back(text[i]);
        }
        return true;
    }
    CFileResult Close() override {
        m_closed = true;
        return {};
    }

private:
    std::shared_ptr<std::string> m_bytes;
    WriteMode m_mode;
    bool m_closed = false;
};

}  // namespace

CMemoryFileSystem::CMemoryFileSystem() {
    // The root must be there from the start, since creating "/a" asks ParentIsFolder whether "/"
    // is a folder.
    m_nodes["/"].isFolder = true;
}

// Gives the one spelling used as map key: a leading "/", no empty or "." parts, no "/" at the end.
// "/work/./a//../b/" becomes "/work/b", a relative "x" becomes "/x", and ".." at the root is
// dropped. An empty path becomes "/", so the public operations that must refuse it test for it
// themselves.
std::string CMemoryFileSystem::Normalise(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string normalised;
    for (const std::string& part : parts) {
        normalised += "/" + part;
    }
    return normalised.empty() ? "/" : normalised;
}

std::string CMemoryFileSystem::Parent(const std::string& normalised) {
    const std::size_t slash = normalised.rfind('/');
    // "/a" has its only slash at 0, where the substring would be empty and not a key.
    return slash == 0 ? "/" : normalised.substr(0, slash);
}

bool CMemoryFileSystem::ParentIsFolder(const std::string& normalised) const {
    const auto parent = m_nodes.find(Parent(normalised));
    return parent != m_nodes.end() && parent->second.isFolder;
}

COpened<CReadFile> CMemoryFileSystem::OpenRead(const std::string& path) {
    if (path.empty()) {
        return kMissing;
    }
    const auto node = m_nodes.find(Normalise(path));
    if (node == m_nodes.end()) {
        return kMissing;
    }
    if (node->second.isFolder) {
        // The reader gets an empty buffer of its own, reads nothing and reports size -1.
        return std::make_unique<CMemoryReadFile>(std::make_shared<std::string>(), true);
    }
    return std::make_unique<CMemoryReadFile>(node->second.bytes, false);
}

COpened<CWriteFile> CMemoryFileSystem::OpenWrite(const std::string& path, WriteMode mode) {
    if (path.empty()) {
        return kMissing;
    }
    const std::string name = Normalise(path);
    // Tested before the map is indexed, because indexing inserts a node and a failed open would
    // leave a file behind.
    if (name == "/" || !ParentIsFolder(name)) {
        return kMissing;
    }
    CNode& node = m_nodes[name];
    if (node.isFolder) {
        return kIsFolder;
    }
    // A new buffer: an earlier reader of the file keeps the bytes it opened.
    node.bytes = std::make_shared<std::string>();
    return std::make_unique<CMemoryWriteFile>(node.bytes, mode);
}

CFileResult CMemoryFileSystem::CreateFolder(const std::string& path) {
    if (path.empty()) {
        return kMissing;
    }
    const std::string name = Normalise(path);
    // Files and folders share the map, so a file of that name also blocks the folder.
    if (m_nodes.count(name) != 0) {
        return kExists;
    }
    if (!ParentIsFolder(name)) {
        return kMissing;
    }
    m_nodes[name].isFolder = true;
    return {};
}

bool CMemoryFileSystem::IsFolder(const std::string& path) {
    const auto node = m_nodes.find(Normalise(path));
    // The empty path has to be ruled out here, as it normalises to the root, which is a folder.
    return !path.empty() && node != m_nodes.end() && node->second.isFolder;
}

CFileResult CMemoryFileSystem::DeleteFile(const std::string& path) {
    const auto node = m_nodes.find(Normalise(path));
    if (path.empty() || node == m_nodes.end() || node->second.isFolder) {
        return kMissing;
    }
    m_nodes.erase(node);
    return {};
}

CFileResult CMemoryFileSystem::RenameFile(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) {
        return kMissing;
    }
    const std::string source = Normalise(from);
    const std::string target = Normalise(to);
    const auto node = m_nodes.find(source);
    if (node == m_nodes.end() || node->second.isFolder || !ParentIsFolder(target)) {
        return kMissing;
    }
    const auto existing = m_nodes.find(target);
    if (existing != m_nodes.end() && existing->second.isFolder) {
        return kIsFolder;
    }
    if (source == target) {
        return {};
    }
    // The buffer is taken before the erase destroys its node. Open readers and writers stay
    // attached to it under the new name, and a file already at the target loses its place.
    std::shared_ptr<std::string> bytes = node->second.bytes;
    m_nodes.erase(node);
    m_nodes[target].bytes = std::move(bytes);
    return {};
}

CFileResult CMemoryFileSystem::RenameFolder(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) {
        return kMissing;
    }
    const std::string source = Normalise(from);
    const std::string target = Normalise(to);
    const auto node = m_nodes.find(source);
    if (source == "/" || node == m_nodes.end() || !node->second.isFolder ||
        !ParentIsFolder(target)) {
        return kMissing;
    }
    // The added "/" limits the second test to paths below the source: "/a" cannot move to "/a/b",
    // but can move to "/ab".
    if (m_nodes.count(target) != 0 || target.compare(0, source.size() + 1, source + "/") == 0) {
        return kExists;
    }
    // The folder and everything below it, which sorts right after it by the "/".
    std::map<std::string, CNode> moved;
    const std::string prefix = source + "/";
    for (auto it = m_nodes.lower_bound(prefix);
         it != m_nodes.end() && it->first.compare(0, prefix.size(), prefix) == 0;) {
        // The cut keeps the "/" after the source, so moving "/a" to "/b" turns "/a/x/y" into
        // "/b/x/y".
        moved[target + it->first.substr(source.size())] = std::move(it->second);
        it = m_nodes.erase(it);
    }
    m_nodes.erase(source);
    m_nodes[target].isFolder = true;
    // merge does not overwrite keys already present, so it relies on the check above that the
    // target is new.
    m_nodes.merge(moved);
    return {};
}

CFileResult CMemoryFileSystem::DeleteFolder(const std::string& path) {
    const std::string name = Normalise(path);
    const auto node = m_nodes.find(name);
    if (path.empty() || name == "/" || node == m_nodes.end() || !node->second.isFolder) {
        return kMissing;
    }
    // The search starts at the prefix and not at the next node, because "/a-b" sorts between "/a"
    // and "/a/x". The first key from "/a/" on is below the folder if anything is.
    const std::string prefix = name + "/";
    const auto child = m_nodes.lower_bound(prefix);
    if (child != m_nodes.end() && child->first.compare(0, prefix.size(), prefix) == 0) {
        return kNotEmpty;
    }
    m_nodes.erase(node);
    return {};
}

CFileResult CMemoryFileSystem::ListFolder(const std::string& path,
                                          std::vector<CFolderEntry>& entries) {
    // Emptied first, so a failed listing leaves no old entries with the caller.
    entries.clear();
    const std::string name = Normalise(path);
    const auto folder = m_nodes.find(name);
    if (path.empty() || folder == m_nodes.end() || !folder->second.isFolder) {
        return kMissing;
    }
    // Adding a "/" to the root would give "//", which begins no key.
    const std::string prefix = name == "/" ? "/" : name + "/";
    // Children sort right after their folder; "/" sorts before every other byte of a name,
    // but a child's own children come between, so they are skipped by their extra "/".
    for (auto it = m_nodes.upper_bound(prefix); it != m_nodes.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) {
            break;
        }
        const std::string rest = it->first.substr(prefix.size());
        if (rest.find('/') == std::string::npos) {
            entries.push_back({rest, it->second.isFolder});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const CFolderEntry& a, const CFolderEntry& b) { return a.name < b.name; });
    return {};
}

// For setting up: creates missing parents by calling itself up to the root, where CreateFolder
// would fail without them.
void CMemoryFileSystem::AddFolder(const std::string& path) {
    const std::string name = Normalise(path);
    if (name != "/") {
        AddFolder(Parent(name));
    }
    m_nodes[name].isFolder = true;
}

void CMemoryFileSystem::AddFile(const std::string& path, const std::string& bytes) {
    const std::string name = Normalise(path);
    AddFolder(Parent(name));
    CNode& node = m_nodes[name];
    node.isFolder = false;
    node.bytes = std::make_shared<std::string>(bytes);
}

// The pointer leads into the node's current buffer. Rewriting or deleting the file can free that
// buffer, so callers copy the bytes if they need them later.
const std::string* CMemoryFileSystem::Find(const std::string& path) const {
    const auto node = m_nodes.find(Normalise(path));
    if (node == m_nodes.end() || node->second.isFolder) {
        return nullptr;
    }
    return node->second.bytes.get();
}

// Paths come in the map's sorted order and are copies, so the caller may change files while going
// through them.
std::vector<std::string> CMemoryFileSystem::Files() const {
    std::vector<std::string> files;
    for (const auto& node : m_nodes) {
        if (!node.second.isFolder) {
            files.push_back(node.first);
        }
    }
    return files;
}

// Every kind but Failure counts as a result. A target can thus check how many failures were shown,
// as the equivalence target does for a rejected file.
void CQuietUi::ShowMessage(const std::string& text, MessageKind kind) {
    (kind == MessageKind::Failure ? m_failures : m_results) += 1;
    m_last = text;
}

// Past the end it gives 0 without moving, so an event cut short still decodes, its remaining
// operands being 0.
std::uint8_t CFuzzInput::Byte() {
    return m_pos < m_size ? m_data[m_pos++] : 0;
}

std::uint16_t CFuzzInput::Word() {
    // Read in a statement of its own, because the operands of | have no fixed order of evaluation.
    // Bytes 0x34, 0x12 give 0x1234.
    const std::uint8_t low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
}

std::string CFuzzInput::Bytes(std::size_t size) {
    // Gives what is left when less remains than asked for: 10 asked with 3 left gives 3, and at
    // the end the string is empty.
    const std::size_t count = std::min(size, m_size - std::min(m_pos, m_size));
    std::string bytes(reinterpret_cast<const char*>(m_data) + m_pos, count);
    m_pos += count;
    return bytes;
}

// Gives one part more than there are separators: "a|b|" split at "|" is "a", "b" and "", and empty
// input is one empty part. The separator must not be empty, or start would stop moving on.
std::vector<std::string> SplitInput(const std::uint8_t* data, std::size_t size,
                                    const std::string& separator) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + separator.size();
    }
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "broken invariant: %s\n", what.c_str());
    // Aborting makes the fuzzing engine see a crash and keep the input that caused it.
    std::abort();
}

}  // namespace ostrake::fuzz
