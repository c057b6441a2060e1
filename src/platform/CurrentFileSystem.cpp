// The file system in use, and its swap for tests.
#include "platform/FileSystem.h"

namespace ostrake {

namespace {

CFileSystem* g_pCurrent = nullptr;

}  // namespace

CFileSystem& GetFileSystem() {
    return g_pCurrent ? *g_pCurrent : GetRealFileSystem();
}

CScopedFileSystem::CScopedFileSystem(CFileSystem& fileSystem) : m_pPrevious(g_pCurrent) {
    g_pCurrent = &fileSystem;
}

CScopedFileSystem::~CScopedFileSystem() {
    g_pCurrent = m_pPrevious;
}

}  // namespace ostrake
