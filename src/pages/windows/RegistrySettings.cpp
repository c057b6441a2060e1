/*
 * Keeps remembered texts as string values under one registry key, opened once by the constructor
 * and held until the destructor. A null m_key marks that it could not be opened, and each method
 * tests for that first.
 */
#include "pages/windows/RegistrySettings.h"

namespace ostrake {

CRegistrySettings::CRegistrySettings() {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Ostrake", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &m_key,
                        nullptr) != ERROR_SUCCESS) {
        m_key = nullptr;
    }
}

CRegistrySettings::~CRegistrySettings() {
    if (m_key != nullptr) {
        RegCloseKey(m_key);
    }
}

bool CRegistrySettings::Get(const std::string& key, std::string& value) const {
    if (m_key == nullptr) {
        return false;
    }
    const std::wstring name = WideFromUtf8(key);
    DWORD bytes = 0;
    if (RegGetValueW(m_key, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
        ERROR_SUCCESS) {
        return false;
    }
    // The first call only gave the size in bytes: 6 for "ab" makes room for 6 / 2 + 1 = 4
    // characters. If the value outgrows that before the second call, Get fails and leaves value
    // alone.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(m_key, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
        ERROR_SUCCESS) {
        return false;
    }
    // Cuts the text at its terminator, which the buffer includes.
    text.resize(wcsnlen(text.c_str(), text.size()));
    value = Utf8FromWide(text);
    return true;
}

void CRegistrySettings::Set(const std::string& key, const std::string& value) {
    if (m_key == nullptr) {
        return;
    }
    const std::wstring text = WideFromUtf8(value);
    RegSetValueExW(m_key, WideFromUtf8(key).c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace ostrake
