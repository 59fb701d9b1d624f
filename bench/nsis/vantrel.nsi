; The NSIS peer of the benchmark: the same job as VantrelSetup.exe's silent
; install, written the way a release engineer would with NSIS 3.
;   makensis -DPAYLOAD_DIR=DIR -DOUT_FILE=FILE.exe -DCOMPRESSOR=zlib|lzma [-DSOLID] vantrel.nsi
; Per user, no elevation; /S and /D= as every NSIS installer; the payload's
; files, an uninstaller, the same HKCU uninstall entry and a Start-menu shortcut.
Unicode true
Target amd64-unicode
!ifdef SOLID
SetCompressor /SOLID ${COMPRESSOR}
!else
SetCompressor ${COMPRESSOR}
!endif
RequestExecutionLevel user
Name "Vantrel"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Vantrel"
SetOverwrite on
ShowInstDetails nevershow
AutoCloseWindow true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"

Page directory
Page instfiles

Section "Vantrel"
  SetOutPath "$INSTDIR"
  File /r "${PAYLOAD_DIR}\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vantrel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Kestrune"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" ""
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "1.0.0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vantrel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallDate" "20260101"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  SetShellVarContext current
  CreateShortcut "$SMPROGRAMS\Vantrel.lnk" "$INSTDIR\Vantrel.exe" "" "$INSTDIR\Vantrel.exe" 0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Vantrel.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  RMDir /r "$INSTDIR"
SectionEnd
