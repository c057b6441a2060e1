/*
 * Turns text between the model's form and the controls' form and builds dialogs in memory. A
 * dialog starts from the template DialogTemplate lays out; AddControl then fills it once its
 * window exists, because both the scaling and the font are asked of that window.
 */
#include "pages/windows/WinUi.h"

#include <algorithm>

namespace ostrake {

std::wstring ShownText(const std::string& text) {
    std::wstring wide = WideFromUtf8(text);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

std::string TextFromShown(const std::wstring& text) {
    std::string narrow = Utf8FromWide(text);
    std::replace(narrow.begin(), narrow.end(), '\\', '/');
    return narrow;
}

std::wstring WindowText(HWND window) {
    // The extra character is room for the terminator the system writes: for "abc" the buffer holds
    // 4, and the count returned, 3, cuts it off again.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::vector<DWORD> DialogTemplate(short cx, short cy, DWORD style) {
    // DLGTEMPLATE, then no menu, the default class, an empty title and, for DS_SETFONT, the
    // point size and name of the font.
    static_assert(sizeof(DLGTEMPLATE) == 18, "DLGTEMPLATE is packed");
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    DLGTEMPLATE dialog{};
    dialog.style = style | DS_SHELLFONT;
    dialog.cx = cx;
    dialog.cy = cy;
    std::copy_n(reinterpret_cast<const WORD*>(&dialog), words.size(), words.begin());
    const wchar_t font[] = L"MS Shell Dlg";
    words.insert(words.end(), {0, 0, 0, 8});
    words.insert(words.end(), font, font + std::size(font));
    // Templates must start on a DWORD boundary, hence the copy. Here 9 words of header, 4 of
    // fields and 13 of font name make 26, so 13 DWORDs; an odd count would round up.
    std::vector<DWORD> aligned((words.size() + 1) / 2, 0);
    std::copy(words.begin(), words.end(), reinterpret_cast<WORD*>(aligned.data()));
    return aligned;
}

HWND AddControl(HWND dialog, const wchar_t* className, const std::wstring& text, DWORD style,
                int id, RECT dialogUnits, DWORD exStyle) {
    // Scales by the dialog's font, in this function's own copy of the rectangle. Right and bottom
    // are edges, so width and height are differences.
    MapDialogRect(dialog, &dialogUnits);
    const HWND control = CreateWindowExW(
        exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, dialogUnits.left,
        dialogUnits.top, dialogUnits.right - dialogUnits.left, dialogUnits.bottom - dialogUnits.top,
        dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
        nullptr);
    SendMessageW(control, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    return control;
}

void MoveControl(HWND dialog, HWND control, RECT dialogUnits) {
    MapDialogRect(dialog, &dialogUnits);
    MoveWindow(control, dialogUnits.left, dialogUnits.top, dialogUnits.right - dialogUnits.left,
               dialogUnits.bottom - dialogUnits.top, TRUE);
}

}  // namespace ostrake
