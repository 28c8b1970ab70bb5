; The Windows installer of the KORVANE save editor, made by packaging/windows/pack.sh.
; Installs for the current user alone, without elevation, into
; %LOCALAPPDATA%\Programs\KORVANE: the programs, a Start-menu entry, an
; "Open with" entry for .fts files (the extension's default program stays
; whatever it was) and the uninstaller, registered under HKCU. Removal takes
; exactly the installed files and entries: saves, their .BAK copies, the
; history (%LOCALAPPDATA%\korvane) and the window placements
; (HKCU\Software\ZEM\KORVAN_E) stay. /S installs and removes silently.
;
; Defined by pack.sh: KORVANE_VERSION, KORVANE_VERSION4, KORVANE_OUTFILE,
; KORVANE_ICON, KORVANE_INSTALL_FILES, KORVANE_UNINSTALL_FILES, KORVANE_SIZE_KB.

; A 64-bit installer for a 64-bit program; it runs where the program runs.
Target amd64-unicode
ManifestDPIAware true
ManifestSupportedOS Win10
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define APP_NAME "KORVANE ～since 2047～"
!define APP_DESCRIPTION "KORVANE ～since 2047～ 改造プログラム"
!define PUBLISHER "The KORVANE save editor developers"
!define SHORTCUT "$SMPROGRAMS\${APP_NAME}.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVANE"
; The program as Explorer's "Open with" knows it, and the extension's list
; that names it: never the extension's default value.
!define APPLICATION_KEY "Software\Classes\Applications\korvane.exe"
!define EXTENSION_KEY "Software\Classes\.fts"
!define OPEN_WITH_KEY "${EXTENSION_KEY}\OpenWithList"
!define SHCNE_ASSOCCHANGED 0x08000000

Name "${APP_NAME}"
Caption "${APP_NAME} ${KORVANE_VERSION}"
OutFile "${KORVANE_OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\KORVANE"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP_DESCRIPTION} ${KORVANE_VERSION}"

VIProductVersion "${KORVANE_VERSION4}"
VIFileVersion "${KORVANE_VERSION4}"
VIAddVersionKey /LANG=1041 "ProductName" "${APP_DESCRIPTION}"
VIAddVersionKey /LANG=1041 "FileDescription" "${APP_DESCRIPTION} インストーラー"
VIAddVersionKey /LANG=1041 "FileVersion" "${KORVANE_VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${KORVANE_VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER} (MIT License)"

!define MUI_ICON "${KORVANE_ICON}"
!define MUI_UNICON "${KORVANE_ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvane.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The program speaks Japanese; the first language is also the one for
; systems in neither language.
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "KORVANE"
  !include "${KORVANE_INSTALL_FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Started from the menu, the program's open dialog begins in the documents.
  SetOutPath "$DOCUMENTS"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\korvane.exe" "" "$INSTDIR\korvane.exe" 0 \
    SW_SHOWNORMAL "" "${APP_DESCRIPTION}"
  SetOutPath "$INSTDIR"

  WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "${APP_NAME}"
  WriteRegStr HKCU "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\korvane.exe,0"
  WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\korvane.exe" "%1"'
  WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" ".fts" ""
  WriteRegStr HKCU "${OPEN_WITH_KEY}\korvane.exe" "" ""

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${KORVANE_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvane.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${KORVANE_SIZE_KB}

  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  !include "${KORVANE_UNINSTALL_FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"

  DeleteRegKey HKCU "${APPLICATION_KEY}"
  DeleteRegKey HKCU "${OPEN_WITH_KEY}\korvane.exe"
  ; The extension's keys only when nothing else is left in them.
  DeleteRegKey /ifempty HKCU "${OPEN_WITH_KEY}"
  DeleteRegKey /ifempty HKCU "${EXTENSION_KEY}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd
