; The Windows installer of the KORVANE save editor, made by packaging/windows/pack.sh.
; Installs for the current user alone, without elevation, into
; %LOCALAPPDATA%\Programs\KORVANE: the programs, the licence notices, a
; Start-menu entry, an "Open with" entry for .fts files (the extension's
; default program stays whatever it was) and the uninstaller, registered under
; HKCU. Removal takes exactly the installed files and entries: saves, their
; .BAK copies, the history (%LOCALAPPDATA%\korvane) and the window placements
; (HKCU\Software\ZEM\KORVAN_E) stay. /S installs and removes silently.
;
; Never a mix of files: before the first file is touched, both look for a
; running korvane.exe or korvane-cli.exe (an installed file that cannot be
; opened exclusively, or the program's mutex) and ask to close it (Retry or
; Cancel; silently: Cancel). Every file they are about to replace or remove is
; copied first and put back when a later step fails; such a run ends with a
; non-zero exit code and leaves the registry as it was. An upgrade removes the
; files of the installed version (listed in installed-files.txt) before it
; writes the new ones, so no file of the old version stays behind.
;
; Defined by pack.sh: KORVANE_VERSION, KORVANE_VERSION4, KORVANE_OUTFILE,
; KORVANE_ICON, KORVANE_FILES (the macros KORVANE_EACH_FILE and
; KORVANE_EACH_FOLDER over this version's files), KORVANE_SIZE_KB.

; A 64-bit installer for a 64-bit program; it runs where the program runs.
Target amd64-unicode
ManifestDPIAware true
ManifestSupportedOS Win10
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "TextFunc.nsh"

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
; The list of the installed files, read by the next version's installer.
!define INSTALLED_LIST "installed-files.txt"
; Exit codes of a run that changed nothing.
!define EXIT_RUNNING 2
!define EXIT_PUT_BACK 3

Name "${APP_NAME}"
Caption "${APP_NAME} ${KORVANE_VERSION}"
OutFile "${KORVANE_OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\KORVANE"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP_DESCRIPTION} ${KORVANE_VERSION}"
; A file that cannot be written is a failure this script handles itself,
; never NSIS's Abort/Retry/Ignore question.
SetOverwrite try
AllowSkipFiles off

VIProductVersion "${KORVANE_VERSION4}"
VIFileVersion "${KORVANE_VERSION4}"
VIAddVersionKey /LANG=1041 "ProductName" "${APP_DESCRIPTION}"
VIAddVersionKey /LANG=1041 "CompanyName" "${PUBLISHER}"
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

LangString RUNNING_TEXT ${LANG_JAPANESE} "KORVANE が起動しています。終了してから［再試行］を押してください。"
LangString RUNNING_TEXT ${LANG_ENGLISH} "KORVANE is running. Close it, then press Retry."
LangString COPY_FAILED_TEXT ${LANG_JAPANESE} "$R9 の控えを取れませんでした。何も変更していません。"
LangString COPY_FAILED_TEXT ${LANG_ENGLISH} "Could not copy $R9 aside. Nothing was changed."
LangString PUT_BACK_TEXT ${LANG_JAPANESE} "$R9 を置き換えられませんでした。元のファイルに戻しました。"
LangString PUT_BACK_TEXT ${LANG_ENGLISH} "Could not replace $R9. The earlier files were put back."

!include "${KORVANE_FILES}"

; The files a run may replace or remove, one relative path a line, are listed
; in $PLUGINSDIR\touched.txt; the walk calls the function whose address is in
; $R8 with each path on the stack, and stops once a call sets $R9.
!macro TOUCHED_APPEND rel folder source
  FileWrite $R7 "${rel}$\r$\n"
!macroend

!macro SHARED_FUNCTIONS un
  ; Leaves 1 on the stack for a path below the install folder, else 0: a
  ; damaged or planted list must not send a removal to a drive, a rooted path
  ; or a step out of the folder.
  Function ${un}IsBelowInstallFolder
    Exch $0
    Push $1
    Push $2
    StrCpy $1 $0 1
    StrCmp $1 "\" outside
    StrCmp $1 "/" outside
    StrCpy $2 0
    next:
      StrCpy $1 $0 2 $2
      StrCmp $1 "" below
      StrCmp $1 ".." outside
      StrCpy $1 $0 1 $2
      StrCmp $1 ":" outside
      IntOp $2 $2 + 1
      Goto next
    below:
    StrCpy $0 1
    Goto done
    outside:
    StrCpy $0 0
    done:
    Pop $2
    Pop $1
    Exch $0
  FunctionEnd

  Function ${un}ForEachTouched
    FileOpen $R7 "$PLUGINSDIR\touched.txt" r
    loop:
      ClearErrors
      FileRead $R7 $R6
      IfErrors done
      ${TrimNewLines} $R6 $R6
      StrCmp $R6 "" loop
      Push $R6
      Call ${un}IsBelowInstallFolder
      Pop $R5
      StrCmp $R5 1 take
      DetailPrint "skipped: $R6"
      Goto loop
      take:
      Push $R6
      Call $R8
      StrCmp $R9 "" loop
    done:
    FileClose $R7
  FunctionEnd

  ; In use: a file that exists and cannot be opened without sharing (a running
  ; program or a loaded DLL gives a sharing violation, 32).
  Function ${un}InUse
    Exch $0
    Push $1
    Push $2
    IfFileExists "$INSTDIR\$0" 0 free
    System::Call 'kernel32::CreateFileW(w "$INSTDIR\$0", i 0xC0000000, i 0, p 0, i 3, i 0x80, p 0) p .r1 ?e'
    Pop $2
    IntPtrCmp $1 -1 0 close close
    IntCmp $2 32 busy
    IntCmp $2 33 busy free free
    busy:
    StrCpy $R9 $0
    Goto free
    close:
    System::Call 'kernel32::CloseHandle(p r1)'
    free:
    Pop $2
    Pop $1
    Pop $0
  FunctionEnd

  Function ${un}CopyAside
    Exch $0
    Push $1
    IfFileExists "$INSTDIR\$0" 0 done
    ; A folder in a file's place is no file to keep: removing it fails below.
    IfFileExists "$INSTDIR\$0\*.*" done
    ${GetParent} "$PLUGINSDIR\previous\$0" $1
    CreateDirectory $1
    System::Call 'kernel32::CopyFileW(w "$INSTDIR\$0", w "$PLUGINSDIR\previous\$0", i 0) i .r1'
    IntCmp $1 0 0 done done
    StrCpy $R9 $0
    done:
    Pop $1
    Pop $0
  FunctionEnd

  Function ${un}RemoveOne
    Exch $0
    ClearErrors
    Delete "$INSTDIR\$0"
    IfErrors failed
    IfFileExists "$INSTDIR\$0" failed done
    failed:
    StrCpy $R9 $0
    done:
    Pop $0
  FunctionEnd

  Function ${un}PutBack
    Exch $0
    Push $1
    IfFileExists "$PLUGINSDIR\previous\$0" 0 done
    ${GetParent} "$INSTDIR\$0" $1
    CreateDirectory $1
    System::Call 'kernel32::CopyFileW(w "$PLUGINSDIR\previous\$0", w "$INSTDIR\$0", i 0)'
    done:
    Pop $1
    Pop $0
  FunctionEnd

  ; Asks until no installed file is in use and the program's mutex is free;
  ; Cancel (and a silent run) ends the run before anything changed.
  Function ${un}WaitUntilClosed
    retry:
    StrCpy $R9 ""
    GetFunctionAddress $R8 ${un}InUse
    Call ${un}ForEachTouched
    StrCmp $R9 "" 0 running
    ; SYNCHRONIZE access is enough to learn that the mutex exists.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "AppMutex") p .r0'
    IntPtrCmp $0 0 free
    System::Call 'kernel32::CloseHandle(p r0)'
    running:
    DetailPrint "$(RUNNING_TEXT) ($R9)"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(RUNNING_TEXT)" /SD IDCANCEL IDRETRY retry
    SetErrorLevel ${EXIT_RUNNING}
    Quit
    free:
  FunctionEnd

  ; Copies every touched file aside; a failure here ends the run unchanged.
  Function ${un}CopyEverythingAside
    StrCpy $R9 ""
    GetFunctionAddress $R8 ${un}CopyAside
    Call ${un}ForEachTouched
    StrCmp $R9 "" done
    MessageBox MB_OK|MB_ICONSTOP "$(COPY_FAILED_TEXT)" /SD IDOK
    SetErrorLevel ${EXIT_PUT_BACK}
    Quit
    done:
  FunctionEnd

  ; Puts every copied file back; $R9 names the file that failed.
  Function ${un}PutEverythingBack
    Push $R9
    StrCpy $R9 ""
    GetFunctionAddress $R8 ${un}PutBack
    Call ${un}ForEachTouched
    Pop $R9
    MessageBox MB_OK|MB_ICONSTOP "$(PUT_BACK_TEXT)" /SD IDOK
    SetErrorLevel ${EXIT_PUT_BACK}
    Quit
  FunctionEnd
!macroend
!insertmacro SHARED_FUNCTIONS ""
!insertmacro SHARED_FUNCTIONS "un."

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; Writes one file of this version; a failure puts the earlier files back.
!macro INSTALL_ONE rel folder source
  SetOutPath "$INSTDIR${folder}"
  ClearErrors
  File "${source}"
  IfErrors 0 +3
  StrCpy $R9 "${rel}"
  Goto put_back
  IfFileExists "$INSTDIR\${rel}" +3
  StrCpy $R9 "${rel}"
  Goto put_back
!macroend

!macro DELETE_ONE rel folder source
  Delete "$INSTDIR\${rel}"
!macroend

!macro REMOVE_FOLDER folder
  RMDir "$INSTDIR${folder}"
!macroend

!macro LIST_ONE rel folder source
  FileWrite $R7 "${rel}$\r$\n"
!macroend

Section "KORVANE"
  InitPluginsDir
  ; What this run touches: the installed version's files (when an earlier
  ; version left its list) and this version's.
  FileOpen $R7 "$PLUGINSDIR\touched.txt" w
  FileClose $R7
  IfFileExists "$INSTDIR\${INSTALLED_LIST}" 0 +2
  CopyFiles /SILENT "$INSTDIR\${INSTALLED_LIST}" "$PLUGINSDIR\touched.txt"
  FileOpen $R7 "$PLUGINSDIR\touched.txt" a
  FileSeek $R7 0 END
  !insertmacro KORVANE_EACH_FILE TOUCHED_APPEND
  FileClose $R7

  Call WaitUntilClosed
  Call CopyEverythingAside
  ; The installed version's files go first: none of them stays beside the new ones.
  StrCpy $R9 ""
  GetFunctionAddress $R8 RemoveOne
  Call ForEachTouched
  StrCmp $R9 "" 0 put_back
  !insertmacro KORVANE_EACH_FILE INSTALL_ONE
  Goto files_done

  put_back:
  DetailPrint "$(PUT_BACK_TEXT)"
  !insertmacro KORVANE_EACH_FILE DELETE_ONE
  Call PutEverythingBack

  files_done:
  SetOutPath "$INSTDIR"
  FileOpen $R7 "$INSTDIR\${INSTALLED_LIST}" w
  !insertmacro KORVANE_EACH_FILE LIST_ONE
  FileClose $R7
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
  InitPluginsDir
  ; What this run removes: this version's files and its list.
  FileOpen $R7 "$PLUGINSDIR\touched.txt" w
  !insertmacro KORVANE_EACH_FILE TOUCHED_APPEND
  FileWrite $R7 "${INSTALLED_LIST}$\r$\n"
  FileClose $R7

  Call un.WaitUntilClosed
  Call un.CopyEverythingAside
  StrCpy $R9 ""
  GetFunctionAddress $R8 un.RemoveOne
  Call un.ForEachTouched
  StrCmp $R9 "" removed
  Call un.PutEverythingBack

  removed:
  ; Run in place (_?=), the uninstaller cannot remove itself: its caller does.
  Delete "$INSTDIR\uninstall.exe"
  !insertmacro KORVANE_EACH_FOLDER REMOVE_FOLDER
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
