// What the Windows sheet's code shares: text between the model (UTF-8, paths with "/") and the
// controls (UTF-16, paths with "\"), dialogs without resources (their controls are made in code
// and laid out in dialog units), and handles closed on destruction.
#pragma once

#include "platform/windows/Win32.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace ostrake {

// The title of the window's message boxes and progress window.
inline constexpr wchar_t kMessageTitle[] = L"Ostrake";

// A path list or message as the controls show it, paths with the system's "\".
std::wstring ShownText(const std::string& text);
// A control's text as the model holds it: "\" becomes "/", as the command line's arguments do.
std::string TextFromShown(const std::wstring& text);

std::wstring WindowText(HWND window);

// An in-memory dialog template without controls, cx x cy dialog units of the shell's dialog
// font, for CreateDialogIndirectParamW or a property page.
std::vector<DWORD> DialogTemplate(short cx, short cy, DWORD style);

// A control of dialog, placed in dialog units, with the dialog's font.
HWND AddControl(HWND dialog, const wchar_t* className, const std::wstring& text, DWORD style,
                int id, RECT dialogUnits, DWORD exStyle = 0);
void MoveControl(HWND dialog, HWND control, RECT dialogUnits);

// A GDI object deleted on destruction.
struct CGdiDelete {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using CGdiObject = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, CGdiDelete>;

// A COM interface released on destruction.
struct CComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class T>
using CComPtr = std::unique_ptr<T, CComRelease>;

}  // namespace ostrake
