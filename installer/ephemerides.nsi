; The Windows installer of Éphémérides: the desktop program and the
; converter under Program Files, a Start menu entry, an uninstaller that
; leaves nothing behind.
;   makensis -DVERSION=0.1 -DBIN=<folder of the two .exe> -DICON=<.ico>
;            -DOUT=<setup.exe> ephemerides.nsi
; For all users when run by an administrator (Program Files), else for
; the current user (%LOCALAPPDATA%\Programs); /AllUsers or /CurrentUser
; choose, /S installs silently.

; A 64-bit installer, like the programs it carries.
Target amd64-unicode
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define NAME "Éphémérides"
!define FOLDER "Ephemerides"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ephemerides"

Name "${NAME}"
OutFile "${OUT}"
RequestExecutionLevel highest
InstallDir "$PROGRAMFILES64\${FOLDER}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1036 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation d'${NAME}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "GPL-3.0 ou ultérieure"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\ephemerides.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Var AllUsers

Function .onInit
    UserInfo::GetAccountType
    Pop $0
    StrCpy $AllUsers 0
    ${If} $0 == "Admin"
        StrCpy $AllUsers 1
    ${EndIf}
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/CurrentUser" $2
    ${IfNot} ${Errors}
        StrCpy $AllUsers 0
    ${EndIf}
    ClearErrors
    ${GetOptions} $1 "/AllUsers" $2
    ${IfNot} ${Errors}
        ${If} $0 != "Admin"
            MessageBox MB_ICONSTOP "Installer pour tous les utilisateurs demande les droits d'administrateur." /SD IDOK
            Abort
        ${EndIf}
        StrCpy $AllUsers 1
    ${EndIf}
    ${If} $AllUsers == 1
        SetShellVarContext all
        StrCpy $INSTDIR "$PROGRAMFILES64\${FOLDER}"
    ${Else}
        SetShellVarContext current
        StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${FOLDER}"
    ${EndIf}
FunctionEnd

Section "Éphémérides"
    SetOutPath "$INSTDIR"
    File "${BIN}/ephemerides.exe"
    File "${BIN}/ephemerides-convert.exe"
    WriteUninstaller "$INSTDIR\desinstaller.exe"
    ; Which of the two installations this is, for the uninstaller.
    WriteINIStr "$INSTDIR\installation.ini" "Installation" "TousLesUtilisateurs" "$AllUsers"
    CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\ephemerides.exe" "" "$INSTDIR\ephemerides.exe" 0
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ephemerides.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
    ReadINIStr $AllUsers "$INSTDIR\installation.ini" "Installation" "TousLesUtilisateurs"
    ${If} $AllUsers == 1
        SetShellVarContext all
    ${Else}
        SetShellVarContext current
    ${EndIf}
FunctionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    Delete "$INSTDIR\ephemerides.exe"
    Delete "$INSTDIR\ephemerides-convert.exe"
    Delete "$INSTDIR\installation.ini"
    Delete "$INSTDIR\desinstaller.exe"
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ; The answers of the services kept for offline work, in the cache of
    ; the user who uninstalls (the folders go only when nothing else is in
    ; them).
    SetShellVarContext current
    RMDir /r "$LOCALAPPDATA\ephemerides\cache\reponses"
    RMDir "$LOCALAPPDATA\ephemerides\cache"
    RMDir "$LOCALAPPDATA\ephemerides"
SectionEnd
