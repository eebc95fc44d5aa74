; The installer of fishtank for Windows (tools/build/windows.sh): for the current
; user only, no administrator needed. It installs the program and the
; screensaver, a Start menu entry, makes fishtank the user's screensaver,
; and registers an uninstaller that takes all of it away again.
;   makensis -DVERSION=1.0.0 -DBUILD=build-windows -DOUT=installer.exe fishtank.nsi
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
Name "fishtank"
OutFile "${OUT}"
Icon "${BUILD}\fishtank.ico"
UninstallIcon "${BUILD}\fishtank.ico"
InstallDir "$LOCALAPPDATA\Programs\fishtank"
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\fishtank"

Section
  SetOutPath "$INSTDIR"
  File "${BUILD}\fishtank.exe"
  File "${BUILD}\fishtank.scr"
  File "/oname=README.txt" "${SOURCE}\dist\windows\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\fishtank.lnk" "$INSTDIR\fishtank.exe"
  ; The screensaver, as Screen Saver Settings would set it.
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$INSTDIR\fishtank.scr"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "fishtank"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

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
