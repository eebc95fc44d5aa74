; The installer of fishtank for Windows (tools/build/windows.sh): for the current
; user only, no administrator needed. It installs the program and the
; screensaver and a Start menu entry, asks whether to make fishtank the
; user's screensaver, and registers an uninstaller that takes all of it away
; again. Silently (/S), "/SCREENSAVER=no" leaves the screensaver as it is.
;   makensis -DVERSION=1.0.0 -DBUILD=build-windows -DOUT=installer.exe fishtank.nsi
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true
Name "fishtank"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\fishtank"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PUBLISHER "fishtank maintainers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\fishtank"

!define MUI_ICON "${BUILD}\fishtank.ico"
!define MUI_UNICON "${BUILD}\fishtank.ico"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\fishtank.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start fishtank now"
!define MUI_FINISHPAGE_RUN_NOTCHECKED

!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "The screensaver"
!define MUI_PAGE_HEADER_SUBTEXT "fishtank can be the screensaver that Windows starts when the computer is idle."
!define MUI_COMPONENTSPAGE_TEXT_TOP "Tick the box to make fishtank your screensaver. Screen Saver Settings can change it at any time."
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "fishtank" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${BUILD}\fishtank.exe"
  File "${BUILD}\fishtank.scr"
  File "${BUILD}\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\fishtank.lnk" "$INSTDIR\fishtank.exe" "" "$INSTDIR\fishtank.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "fishtank"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\fishtank.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; The screensaver, as Screen Saver Settings would set it.
Section "Make fishtank the screensaver" SecSaver
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$INSTDIR\fishtank.scr"
SectionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/SCREENSAVER=" $1
  ${IfNot} ${Errors}
    ${If} $1 == "no"
      SectionSetFlags ${SecSaver} 0
    ${ElseIf} $1 != "yes"
      MessageBox MB_ICONSTOP "/SCREENSAVER= takes yes or no, not $\"$1$\"" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "$INSTDIR\fishtank.exe"
  Delete "$INSTDIR\fishtank.scr"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\fishtank.lnk"
  ; The screensaver setting only if it is still ours.
  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  StrCmp $0 "$INSTDIR\fishtank.scr" 0 +2
    DeleteRegValue HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\fishtank"
SectionEnd
