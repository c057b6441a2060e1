/*
 * Opens the file pickers and task dialogs and turns their results into plain values. The choosers
 * share helpers that create a dialog, start it in a folder and turn shell items into paths; for
 * them a cancel, a failed call and a choice without a disk path all count as no choice.
 * ShowMessage and OpenPath call each other: a message can open the path it reports, and a failed
 * opening is told by a message without a path, which ends the chain. The pickers need COM
 * initialised on the calling thread.
 */
#include "pages/windows/WinDialogs.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace ostrake {

namespace {

// Button ids start well above IDOK and IDCANCEL, so a common button cannot be mistaken for one of
// these. Ask counts its choices up from this first id.
constexpr int kOpenButton = 100;
constexpr int kOpenFolderButton = 101;
constexpr wchar_t kDocumentationUrl[] = L"https://github.com/ostrake/ostrake#readme";

// Null for an empty path or one the shell cannot resolve, such as a folder that is gone.
CComPtr<IShellItem> ItemOf(const std::string& path) {
    IShellItem* item = nullptr;
    if (path.empty() || FAILED(SHCreateItemFromParsingName(ShownText(path).c_str(), nullptr,
                                                           IID_PPV_ARGS(&item)))) {
        return nullptr;
    }
    return CComPtr<IShellItem>(item);
}

// Items without a place on disk have no SIGDN_FILESYSPATH name and give an empty path. The shell
// allocates the name, so it is freed with CoTaskMemFree once its text is taken.
std::string PathOf(IShellItem& item) {
    wchar_t* name = nullptr;
    if (FAILED(item.GetDisplayName(SIGDN_FILESYSPATH, &name))) {
        return "";
    }
    const std::string path = TextFromShown(name);
    CoTaskMemFree(name);
    return path;
}

// Null when the object cannot be created, for example without COM on this thread; the callers
// treat that like a cancel.
template <class T>
CComPtr<T> MakeDialog(REFCLSID id) {
    T* dialog = nullptr;
    if (FAILED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
        return nullptr;
    }
    return CComPtr<T>(dialog);
}

// SetFolder overrides the folder the dialog remembers from its last use; without a usable
// startFolder the dialog picks its own.
void StartIn(IFileDialog& dialog, const std::string& startFolder) {
    if (CComPtr<IShellItem> folder = ItemOf(startFolder)) {
        dialog.SetFolder(folder.get());
    }
}

// "Level File (*.phd *.tub)" -> the name and the patterns "*.phd;*.tub"; "*" is "*.*".
std::vector<std::wstring> FilterTexts(const std::vector<std::string>& nameFilters) {
    std::vector<std::wstring> texts;
    for (const std::string& filter : nameFilters) {
        // Searching from the end lets the name itself hold parentheses. Without any, substr up to
        // npos takes the whole filter as the name.
        const std::size_t open = filter.rfind('(');
        const std::size_t close = filter.rfind(')');
        std::wstring patterns;
        std::wstring shown = WideFromUtf8(filter.substr(0, open));
        if (open != std::string::npos && close != std::string::npos && open < close) {
            std::string inside = filter.substr(open + 1, close - open - 1);
            std::size_t start = 0;
            // For "*.phd *.tub" (11 characters) the first blank is at 5 and start moves to 6; the
            // next search finds none, blank becomes 11, and start 12 ends the loop. Doubled blanks
            // give empty patterns, which are skipped.
            while (start <= inside.size()) {
                const std::size_t blank = std::min(inside.find(' ', start), inside.size());
                std::string pattern = inside.substr(start, blank - start);
                if (pattern == "*") {
                    pattern = "*.*";
                }
                if (!pattern.empty()) {
                    patterns += (patterns.empty() ? L"" : L";") + WideFromUtf8(pattern);
                }
                start = blank + 1;
            }
        }
        if (patterns.empty()) {
            patterns = L"*.*";
        }
        // Two texts go in for each filter, label then patterns, and ChooseOpenFiles reads them in
        // that order. The label keeps the blank that stood before its parenthesis.
        texts.push_back(shown + L"(" + patterns + L")");
        texts.push_back(patterns);
    }
    return texts;
}

// Every task dialog opens over the middle of its owner, the sheet (Wine's own placement varies).
HRESULT CALLBACK OnTaskDialogEvent(HWND dialog, UINT event, WPARAM /*wParam*/, LPARAM lParam,
                                   LONG_PTR /*data*/) {
    const HWND owner = GetWindow(dialog, GW_OWNER);
    if (event == TDN_CREATED && owner != nullptr) {
        RECT ownerBounds{};
        RECT bounds{};
        GetWindowRect(owner, &ownerBounds);
        GetWindowRect(dialog, &bounds);
        // Example: an owner from 100 to 900 and a dialog 400 wide give (1000 - 400) / 2 = 300, so
        // the dialog spans 300 to 700.
        SetWindowPos(dialog, nullptr,
                     (ownerBounds.left + ownerBounds.right - (bounds.right - bounds.left)) / 2,
                     (ownerBounds.top + ownerBounds.bottom - (bounds.bottom - bounds.top)) / 2, 0,
                     0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (event == TDN_HYPERLINK_CLICKED) {
        // Only ShowAbout enables hyperlinks; lParam is then the href text of the link.
        ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(lParam), nullptr, nullptr,
                      SW_SHOWNORMAL);
    }
    // For a button click S_OK lets the dialog close.
    return S_OK;
}

}  // namespace

bool ChooseFolder(HWND owner, const std::string& startFolder, std::string& folder) {
    CComPtr<IFileOpenDialog> dialog = MakeDialog<IFileOpenDialog>(CLSID_FileOpenDialog);
    if (!dialog) {
        return false;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // SetOptions replaces the whole set, so the dialog's defaults are read first and added to.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(L"Select a Directory");
    StartIn(*dialog, startFolder);
    IShellItem* item = nullptr;
    // Show returns a failure code on cancel too, so cancel and error take the same way out with
    // folder untouched.
    if (FAILED(dialog->Show(owner)) || FAILED(dialog->GetResult(&item))) {
        return false;
    }
    const CComPtr<IShellItem> chosen(item);
    const std::string path = PathOf(*chosen);
    if (path.empty()) {
        return false;  // a shell folder that is no folder on disk
    }
    folder = path;
    return true;
}

bool ChooseOpenFiles(HWND owner, const std::vector<std::string>& nameFilters,
                     const std::string& startFolder, bool several,
                     std::vector<std::string>& files) {
    CComPtr<IFileOpenDialog> dialog = MakeDialog<IFileOpenDialog>(CLSID_FileOpenDialog);
    if (!dialog) {
        return false;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST;
    if (several) {
        options |= FOS_ALLOWMULTISELECT;
    }
    dialog->SetOptions(options);
    const std::vector<std::wstring> texts = FilterTexts(nameFilters);
    std::vector<COMDLG_FILTERSPEC> types;
    // Each entry points into texts, so texts must stay alive and unchanged while types is in use.
    for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
        types.push_back({texts[i].c_str(), texts[i + 1].c_str()});
    }
    if (!types.empty()) {
        dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
    }
    StartIn(*dialog, startFolder);
    IShellItemArray* items = nullptr;
    if (FAILED(dialog->Show(owner)) || FAILED(dialog->GetResults(&items))) {
        return false;
    }
    const CComPtr<IShellItemArray> chosen(items);
    DWORD count = 0;
    chosen->GetCount(&count);
    std::vector<std::string> paths;
    for (DWORD i = 0; i < count; ++i) {
        IShellItem* item = nullptr;
        if (SUCCEEDED(chosen->GetItemAt(i, &item))) {
            const CComPtr<IShellItem> held(item);
            const std::string path = PathOf(*held);
            // Items without a disk path are left out; the call fails only when none remains, and
            // files is then replaced, not added to.
            if (!path.empty()) {
                paths.push_back(path);
            }
        }
    }
    if (paths.empty()) {
        return false;
    }
    files = paths;
    return true;
}

std::string ChooseOutputFile(HWND owner, const std::string& defaultName,
                             const std::string& startFolder) {
    CComPtr<IFileSaveDialog> dialog = MakeDialog<IFileSaveDialog>(CLSID_FileSaveDialog);
    if (!dialog) {
        return "";
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    // Every name is offered; ".txt" is added only to a name typed without an extension.
    const COMDLG_FILTERSPEC everyFile{L"All files (*.*)", L"*.*"};
    dialog->SetFileTypes(1, &everyFile);
    dialog->SetDefaultExtension(L"txt");
    dialog->SetFileName(WideFromUtf8(defaultName).c_str());
    StartIn(*dialog, startFolder);
    IShellItem* item = nullptr;
    if (FAILED(dialog->Show(owner)) || FAILED(dialog->GetResult(&item))) {
        return "";
    }
    const CComPtr<IShellItem> chosen(item);
    return PathOf(*chosen);
}

int Ask(HWND owner, const std::string& text, const std::vector<std::string>& choices) {
    const std::wstring content = WideFromUtf8(text);
    std::vector<std::wstring> captions;
    for (const std::string& choice : choices) {
        captions.push_back(WideFromUtf8(choice));
    }
    std::vector<TASKDIALOG_BUTTON> buttons;
    // The buttons point into the caption strings, so all captions are stored before the first
    // pointer is taken; growing the vector afterwards could move them.
    for (std::size_t i = 0; i < captions.size(); ++i) {
        buttons.push_back({static_cast<int>(kOpenButton + i), captions[i].c_str()});
    }
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags =
        TDF_USE_COMMAND_LINKS | TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    config.pszWindowTitle = kMessageTitle;
    config.pszContent = content.c_str();
    config.pfCallback = OnTaskDialogEvent;
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    int pressed = IDCANCEL;
    // IDCANCEL, which Esc gives too, is below kOpenButton and becomes -1, as does a failed call.
    // With three choices the ids are 100 to 102, so 102 gives index 2.
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr)) || pressed < kOpenButton ||
        pressed >= kOpenButton + static_cast<int>(buttons.size())) {
        return -1;
    }
    return pressed - kOpenButton;
}

void ShowMessage(HWND owner, const std::string& text, MessageKind kind,
                 const std::string& writtenPath) {
    std::wstring content = WideFromUtf8(text);
    const TASKDIALOG_BUTTON buttons[] = {{kOpenButton, L"&Open"},
                                         {kOpenFolderButton, L"Open &Folder"}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    // Enter closes the message instead of opening anything.
    config.nDefaultButton = IDOK;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = kMessageTitle;
    config.pszMainIcon = kind == MessageKind::Result ? TD_INFORMATION_ICON : TD_WARNING_ICON;
    if (!writtenPath.empty()) {
        // Where the output went, unless the message says so already.
        if (text.find(writtenPath) == std::string::npos) {
            content += L"\n\n" + WideFromUtf8(writtenPath);
        }
        config.cButtons = static_cast<UINT>(std::size(buttons));
        config.pButtons = buttons;
    }
    // Set only here, because appending the path above may move the text.
    config.pszContent = content.c_str();
    config.pfCallback = OnTaskDialogEvent;
    int pressed = IDOK;
    // A plain message box stands in when the task dialog cannot be shown; it has no Open buttons,
    // so nothing is left to do after it.
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        MessageBoxW(owner, content.c_str(), kMessageTitle,
                    kind == MessageKind::Result ? MB_ICONINFORMATION : MB_ICONWARNING);
        return;
    }
    if (pressed == kOpenButton) {
        OpenPath(owner, writtenPath);
    } else if (pressed == kOpenFolderButton) {
        // Explorer on the folder that holds it, with it selected.
        const std::wstring shown = ShownText(writtenPath);
        // With no child items given, SHOpenFolderAndSelectItems selects item itself in its parent
        // folder. The id list belongs to this function and is freed on either outcome.
        PIDLIST_ABSOLUTE item = ILCreateFromPathW(shown.c_str());
        const bool opened =
            item != nullptr && SUCCEEDED(SHOpenFolderAndSelectItems(item, 0, nullptr, 0));
        if (item != nullptr) {
            ILFree(item);
        }
        if (!opened) {
            const std::wstring arguments = L"/select,\"" + shown + L"\"";
            // ShellExecuteW reports success by a value above 32.
            if (reinterpret_cast<INT_PTR>(ShellExecuteW(
                    owner, nullptr, L"explorer.exe", arguments.c_str(), nullptr, SW_SHOWNORMAL)) <=
                32) {
                // The empty path leaves out the two buttons, so this inner call cannot come back
                // here.
                ShowMessage(owner, "No file manager opened the folder of " + writtenPath,
                            MessageKind::Failure, "");
            }
        }
    }
}

void OpenPath(HWND owner, const std::string& path) {
    if (reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", ShownText(path).c_str(), nullptr,
                                                nullptr, SW_SHOWNORMAL)) <= 32) {
        ShowMessage(owner, "No program opened the file " + path, MessageKind::Failure, "");
    }
}

void ShowAbout(HWND owner) {
    const std::wstring content =
        L"Texture pack tool for Tomb Raider 1: captures level textures, makes equivalence "
        L"files, checks packs and reports their coverage.\n\nLicence: MIT\n\nDocumentation: "
        L"<a href=\"" +
        std::wstring(kDocumentationUrl) + L"\">" + kDocumentationUrl + L"</a>";
    const std::wstring heading = L"Ostrake " + WideFromUtf8(OSTRAKE_VERSION);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags =
        TDF_ALLOW_DIALOG_CANCELLATION | TDF_ENABLE_HYPERLINKS | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"About Ostrake";
    config.pszMainIcon = TD_INFORMATION_ICON;
    config.pszMainInstruction = heading.c_str();
    config.pszContent = content.c_str();
    config.pfCallback = OnTaskDialogEvent;
    // The call blocks until the dialog closes, so the local strings outlive the pointers to them
    // in config.
    TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

}  // namespace ostrake
