#include "cli/Console.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cwchar>

namespace ostrake {

namespace {

std::atomic<bool>* g_flag = nullptr;
std::atomic<bool> g_secondEndsProcess{false};
UINT g_previousOutputPage = 0;

std::string Utf8(const wchar_t* text) {
    const int length = static_cast<int>(std::wcslen(text));
    if (length == 0) {
        return std::string();
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

// Runs on a thread of its own: Ctrl-C and Ctrl-Break ask the operation to stop; a second one
// is left to the system, which ends the process.
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    if (g_secondEndsProcess.exchange(true)) {
        return FALSE;
    }
    g_flag->store(true);
    return TRUE;
}

}  // namespace

std::vector<std::string> CommandArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(Utf8(wide[i]));
        if (i > 0) {
            std::replace(arguments.back().begin(), arguments.back().end(), '\\', '/');
        }
    }
    LocalFree(wide);
    return arguments;
}

CInterruptScope::CInterruptScope(std::atomic<bool>& flag) {
    g_flag = &flag;
    g_secondEndsProcess.store(false);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    // Messages are UTF-8: the console shows them as such.
    g_previousOutputPage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
}

CInterruptScope::~CInterruptScope() {
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    if (g_previousOutputPage != 0) {
        SetConsoleOutputCP(g_previousOutputPage);
    }
}

bool StandardErrorIsConsole() {
    // A console answers GetConsoleMode; a file, pipe or NUL does not.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::string CurrentFolder() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) {
        return "";
    }
    std::wstring folder(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, folder.data());
    if (length == 0 || length >= needed) {
        return "";
    }
    folder.resize(length);
    return Utf8(folder.c_str());
}

}  // namespace ostrake
