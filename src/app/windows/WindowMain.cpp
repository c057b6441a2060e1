// The Windows window program (ostrake-gui.exe): the tool sheet with its pages. ostrake.exe
// started without arguments starts it; it takes no commands.
#include "pages/windows/WinToolSheet.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*show*/) {
    // The file dialogs are COM objects of this thread's apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                        ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES |
                                                        ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    const auto icon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    const int status = ostrake::RunToolSheet(icon);
    if (icon != nullptr) {
        DestroyIcon(icon);
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return status;
}
