// ostrake.exe stays a console program; started without arguments it starts the window program,
// ostrake-gui.exe beside it, and ends.
#include "app/WindowLauncher.h"

#include <cstdlib>

#include "platform/windows/Win32.h"

namespace ostrake {

std::string StartWindow() {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length == 0) {
            return "ostrake.exe: " + ErrorText(GetLastError());
        }
        if (length < self.size()) {
            self.resize(length);
            break;
        }
        self.resize(self.size() * 2);
    }
    const std::wstring window = self.substr(0, self.find_last_of(L"\\/") + 1) +
                                WideFromUtf8(OSTRAKE_WINDOW_PROGRAM) + L".exe";
    std::wstring commandLine = L"\"" + window + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(window.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return Utf8FromWide(window) + ": " + ErrorText(GetLastError());
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The window runs on its own, as a program started from Explorer does.
    std::exit(0);
}

}  // namespace ostrake
