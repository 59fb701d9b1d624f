; The NSIS peer of the benchmark: the same job as VantrelSetup.exe's silent
; install, update and uninstall, written the way a release engineer would with NSIS 3.
;   makensis -DPAYLOAD_DIR=DIR -DOUT_FILE=FILE.exe -DCOMPRESSOR=zlib|lzma [-DSOLID]
;            [-DDROPPED=FILE.nsh] vantrel.nsi
; Per user, no elevation; /S and /D= as every NSIS installer; the payload's
; files, an uninstaller, the same HKCU uninstall entry and a Start-menu shortcut.
; A new release is installed over the old one as NSIS users do: run without /D=,
; it finds the folder the uninstall entry records, overwrites every file it
; carries and deletes the ones the release dropped (DROPPED: the release's list
; of Delete lines). The uninstaller is left as NSIS makes it: started from the
; install folder, it copies itself into the temporary folder, starts that copy
; and returns at once; the copy does the removal.
Unicode true
Target amd64-unicode
!ifdef SOLID
SetCompressor /SOLID ${COMPRESSOR}
!else
SetCompressor ${COMPRESSOR}
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"

RequestExecutionLevel user
Name "Vantrel"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Vantrel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetOverwrite on
ShowInstDetails nevershow
AutoCloseWindow true

Page directory
Page instfiles

Section "Vantrel"
  SetOutPath "$INSTDIR"
  File /r "${PAYLOAD_DIR}\*"
!ifdef DROPPED
  !include "${DROPPED}"
!endif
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
