; The Windows installer: a per-user installation that needs no administrator rights.
;
; Built by the cross build (target plainleaf_installer), which passes
;   /DPLAINLEAF_VERSION=1.0.0 /DPLAINLEAF_PUBLISHER=... /DPLAINLEAF_OUTFILE=...
;   /DPLAINLEAF_CLI=path/plainleaf-cli.exe /DPLAINLEAF_DIALOG=path/plainleaf.exe
;   /DPLAINLEAF_ICON=path/plainleaf.ico
;
; Everything it writes lives below the user's own profile: the programs in
; %LOCALAPPDATA%\Programs\Plainleaf, the Start-menu shortcut, the entry of Windows' list of
; installed apps, and a place for Plainleaf in the "Open with" list of .epub files. The user's
; default program for .epub is never touched. The uninstaller takes away exactly these things.

Unicode true
; The programs are 64-bit only; a 64-bit installer sees the same registry and folders as they do.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

!include MUI2.nsh
!include LogicLib.nsh
!include Integration.nsh

!ifndef PLAINLEAF_VERSION | PLAINLEAF_CLI | PLAINLEAF_DIALOG | PLAINLEAF_ICON | PLAINLEAF_OUTFILE
  !error "PLAINLEAF_VERSION, PLAINLEAF_CLI, PLAINLEAF_DIALOG, PLAINLEAF_ICON and PLAINLEAF_OUTFILE are required"
!endif
!ifndef PLAINLEAF_PUBLISHER
  !define PLAINLEAF_PUBLISHER "The Plainleaf developers"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Plainleaf"
!define PROGID "Plainleaf.epub"
!define PROGID_KEY "Software\Classes\${PROGID}"
!define APPLICATION_KEY "Software\Classes\Applications\plainleaf.exe"
!define OPEN_WITH_KEY "Software\Classes\.epub\OpenWithProgids"
!define SHORTCUT "$SMPROGRAMS\Plainleaf.lnk"

Name "Plainleaf"
OutFile "${PLAINLEAF_OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Plainleaf"
; A second installation goes where the first one is, so that it replaces it.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Plainleaf ${PLAINLEAF_VERSION}"

VIProductVersion "${PLAINLEAF_VERSION}.0"
VIFileVersion "${PLAINLEAF_VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Plainleaf"
VIAddVersionKey /LANG=0 "ProductVersion" "${PLAINLEAF_VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${PLAINLEAF_VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Plainleaf Setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PLAINLEAF_PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PLAINLEAF_PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_ICON "${PLAINLEAF_ICON}"
!define MUI_UNICON "${PLAINLEAF_ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\plainleaf.exe"
!define MUI_FINISHPAGE_RUN_TEXT "$(PLAINLEAF_RUN_TEXT)"
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(PLAINLEAF_DIRECTORY_TEXT)"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The installer speaks the program's language: Chinese for a Chinese UI language (Simplified,
; Traditional, Hong Kong, ...), English for every other one. NSIS by itself would fall back to
; the first language below for a UI language it has no strings for. Every text of our own is a
; LangString in both languages; makensis -WX fails on one that lacks a language.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString PLAINLEAF_DIRECTORY_TEXT ${LANG_SIMPCHINESE} "Plainleaf 将为当前用户安装到下面的文件夹，不需要管理员权限。要安装到其他文件夹，请单击“浏览”选择。"
LangString PLAINLEAF_DIRECTORY_TEXT ${LANG_ENGLISH} "Plainleaf will be installed for you alone into the folder below; no administrator rights are needed. To install it into another folder, click Browse and choose one."
LangString PLAINLEAF_RUN_TEXT ${LANG_SIMPCHINESE} "运行 Plainleaf"
LangString PLAINLEAF_RUN_TEXT ${LANG_ENGLISH} "Run Plainleaf"
LangString PLAINLEAF_SHORTCUT_TEXT ${LANG_SIMPCHINESE} "把 EPUB 电子书转换为纯文本文件"
LangString PLAINLEAF_SHORTCUT_TEXT ${LANG_ENGLISH} "Turn an EPUB e-book into a plain-text file"

!macro PLAINLEAF_CHOOSE_LANGUAGE
  System::Call 'kernel32::GetUserDefaultUILanguage() i .r0'
  IntOp $0 $0 & 0x3FF
  ${If} $0 = 4
    StrCpy $LANGUAGE ${LANG_SIMPCHINESE}
  ${Else}
    StrCpy $LANGUAGE ${LANG_ENGLISH}
  ${EndIf}
!macroend

Function .onInit
  !insertmacro PLAINLEAF_CHOOSE_LANGUAGE
FunctionEnd

Function un.onInit
  !insertmacro PLAINLEAF_CHOOSE_LANGUAGE
FunctionEnd

; OpenCC's dictionaries (Simplified <-> Traditional), made by cmake/WindowsPackages.cmake.
!include "${PLAINLEAF_OPENCC_NSH}"

Section "Plainleaf" SectionMain
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=plainleaf-cli.exe" "${PLAINLEAF_CLI}"
  File "/oname=plainleaf.exe" "${PLAINLEAF_DIALOG}"
  !insertmacro PLAINLEAF_OPENCC_INSTALL
  ; The entry's name is the program's in every language; its description speaks the user's.
  CreateShortcut "${SHORTCUT}" "$INSTDIR\plainleaf.exe" "" "$INSTDIR\plainleaf.exe" 0 SW_SHOWNORMAL "" \
    "$(PLAINLEAF_SHORTCUT_TEXT)"

  ; "Open with": a ProgID of our own, named among the .epub type's candidates. The default
  ; value of .epub (the user's chosen program) stays as it is.
  WriteRegStr HKCU "${PROGID_KEY}" "" "EPUB"
  WriteRegStr HKCU "${PROGID_KEY}" "FriendlyTypeName" "EPUB"
  WriteRegStr HKCU "${PROGID_KEY}\DefaultIcon" "" '"$INSTDIR\plainleaf.exe",0'
  WriteRegStr HKCU "${PROGID_KEY}\shell\open\command" "" '"$INSTDIR\plainleaf.exe" "%1"'
  WriteRegNone HKCU "${OPEN_WITH_KEY}" "${PROGID}"
  ; The application's own record, which names the program in the list and limits it to .epub.
  WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "Plainleaf"
  WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" ".epub" ""
  WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\plainleaf.exe" "%1"'
  ${NotifyShell_AssocChanged}

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Plainleaf"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${PLAINLEAF_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PLAINLEAF_PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\plainleaf.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as the app list expects: the files of this section, known when the installer is made.
  SectionGetSize ${SectionMain} $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; The associations first, so that nothing points at the programs once they are gone. Of .epub's
  ; own key only our value goes; the keys are removed only when nothing else is left in them
  ; (/ifempty looks at values and subkeys both), so another program's entries stay.
  DeleteRegValue HKCU "${OPEN_WITH_KEY}" "${PROGID}"
  DeleteRegKey /ifempty HKCU "${OPEN_WITH_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Classes\.epub"
  DeleteRegKey HKCU "${PROGID_KEY}"
  DeleteRegKey HKCU "${APPLICATION_KEY}"
  ${NotifyShell_AssocChanged}

  Delete "${SHORTCUT}"
  ; Only the files this installer put there: the folder may have been chosen by the user and hold
  ; other things, which stay (and keep the folder).
  Delete "$INSTDIR\plainleaf.exe"
  Delete "$INSTDIR\plainleaf-cli.exe"
  Delete "$INSTDIR\uninstall.exe"
  !insertmacro PLAINLEAF_OPENCC_UNINSTALL
  RMDir "$INSTDIR"
  ; The programs' scratch folder, which a conversion leaves empty; only if it is empty, so that a
  ; conversion running now (a portable copy, say) keeps its work.
  RMDir "$LOCALAPPDATA\Plainleaf\work"
  RMDir "$LOCALAPPDATA\Plainleaf"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
