// CRegistrySettings: the window's remembered values under HKEY_CURRENT_USER\Software\Ostrake,
// one text value per key ("capture/folder").
#pragma once

#include "pages/model/PageModel.h"
#include "platform/windows/Win32.h"

namespace ostrake {

class CRegistrySettings : public CSettingsStore {
public:
    // The key is made when missing; without it, nothing is remembered and nothing is found.
    CRegistrySettings();
    ~CRegistrySettings() override;
    CRegistrySettings(const CRegistrySettings&) = delete;
    CRegistrySettings& operator=(const CRegistrySettings&) = delete;

    bool Get(const std::string& key, std::string& value) const override;
    void Set(const std::string& key, const std::string& value) override;

private:
    HKEY m_key = nullptr;
};

}  // namespace ostrake
