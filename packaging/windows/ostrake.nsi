; The Windows installer of Ostrake: the command line (ostrake.exe) and the window
; (ostrake-gui.exe) in $PROGRAMFILES64\Ostrake, a Start-menu shortcut to the window, and an
; uninstaller registered with Windows that removes exactly these again.
;   makensis -DVERSION=1.07 -DSTAGE=FOLDER -DICON=ostrake.ico -DOUTFILE=setup.exe ostrake.nsi
; FOLDER holds ostrake.exe and ostrake-gui.exe. Silent: setup.exe /S [/D=FOLDER].

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrake"
!define PUBLISHER "The Ostrake developers"

Name "Ostrake ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\Ostrake"
ShowInstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Ostrake"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Ostrake ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "MIT licence"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Ostrake"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${STAGE}/ostrake.exe"
    File "${STAGE}/ostrake-gui.exe"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Ostrake.lnk" "$INSTDIR\ostrake-gui.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Ostrake"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ostrake-gui.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
SectionEnd

; What the person's use left (the window's settings under HKCU\Software\Ostrake, their packs)
; stays; a folder that holds anything else stays too.
Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Ostrake.lnk"
    Delete "$INSTDIR\ostrake.exe"
    Delete "$INSTDIR\ostrake-gui.exe"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
