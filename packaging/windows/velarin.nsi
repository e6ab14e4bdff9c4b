; The Windows installer of Velarin, a 64-bit NSIS installer made by
; scripts/build-windows.sh (makensis -INPUTCHARSET UTF8), which defines:
;   VERSION     the program's version (two to four numbers: 1.1)
;   STAGE       the folder of the zip's files, installed as they are; it holds
;               the Chinese manual, manual\velarin.zh_CN.html
;   REMOVE      a file of the uninstaller's Delete and RMDir lines, one for
;               each file and folder installed, so that it removes nothing else
;   ICON        the program's icon
;   OUTFILE     the installer to write
;
; Run again, it proposes the folder of the installed Velarin and replaces it
; there; it neither writes nor removes a file while Velarin runs. Silently
; (/S, with /D=FOLDER last and unquoted to choose the folder) it exits with 0
; once installed and with 2 when it installed nothing; so does the
; uninstaller when run in its folder (uninstall.exe /S _?=FOLDER; run
; otherwise, it copies itself away and returns at once).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; Drawn at the screen's own resolution, sharp at 150 % as at 100 %.
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define APP_NAME "Velarin 车灯对光"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velarin"
!define START_MENU "$SMPROGRAMS\Velarin"
!define MANUAL "manual\velarin.zh_CN.html"
; The program's window title is "Velarin V" and its version: any version's
; window, so that an older Velarin still running is found too.
!define WINDOW_TITLE_START "Velarin V"

; The Start-menu entry of the manual must not point at nothing.
!if ! /FileExists "${STAGE}/manual/velarin.zh_CN.html"
    !error "${STAGE} holds no manual/velarin.zh_CN.html"
!endif

; Windows' version numbers have four parts: 1.1 is 1.1.0.0.
!searchparse "${VERSION}.0.0.0" "" VERSION_1 "." VERSION_2 "." VERSION_3 "." VERSION_4 "."

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velarin"
; The folder of the installed Velarin, when there is one (a 64-bit installer
; reads the registry's 64-bit view, where the uninstall entry is).
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; MUI's Chinese text names the button 我同意, which its own button calls 我接受.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "如果你接受许可证的条款，请点击 [我接受(I)] 继续安装。你必须在接受后才能安装 $(^NameDA)。"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\velarin.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行 Velarin(&R)"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; setup.exe's own version, which Explorer shows in its properties.
VIProductVersion "${VERSION_1}.${VERSION_2}.${VERSION_3}.${VERSION_4}"
VIFileVersion "${VERSION_1}.${VERSION_2}.${VERSION_3}.${VERSION_4}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "Velarin"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${APP_NAME} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "The Velarin developers"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "Copyright (c) 2026 The Velarin developers, MIT License"

; FindVelarinWindow and CheckNotRunning, for the installer and (with UN "un.")
; the uninstaller.
!macro VELARIN_RUNNING_CHECK UN TEXT_CONTINUE TEXT_QUIT
; $0: a top-level window of Qt (its class starts with "Qt") whose title
; starts with WINDOW_TITLE_START, or 0 when there is none.
Function ${UN}FindVelarinWindow
    Push $1
    Push $2
    StrCpy $0 0
    next_window:
        FindWindow $0 "" "" 0 $0
        IntCmp $0 0 found
        System::Call "user32::GetWindowTextW(p r0, w .r1, i ${NSIS_MAX_STRLEN}) i"
        StrCpy $2 $1 9
        StrCmpS $2 "${WINDOW_TITLE_START}" 0 next_window
        System::Call "user32::GetClassNameW(p r0, w .r1, i ${NSIS_MAX_STRLEN}) i"
        StrCpy $2 $1 2
        StrCmpS $2 "Qt" found next_window
    found:
    Pop $2
    Pop $1
FunctionEnd

; While Velarin runs, asks the user to close it: Retry looks again, Cancel (the
; answer of a silent run) ends here with exit code 2, before anything changed.
Function ${UN}CheckNotRunning
    Push $0
    look:
        Call ${UN}FindVelarinWindow
        IntCmp $0 0 not_running
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Velarin 正在运行。$\r$\n$\r$\n请先关闭 Velarin，然后点击“重试”${TEXT_CONTINUE}；点击“取消”${TEXT_QUIT}。" \
            /SD IDCANCEL IDRETRY look
        SetErrorLevel 2
        Quit
    not_running:
    Pop $0
FunctionEnd
!macroend
!insertmacro VELARIN_RUNNING_CHECK "" "继续安装" "退出安装程序，不做任何更改"
!insertmacro VELARIN_RUNNING_CHECK "un." "继续卸载" "退出卸载程序，不删除任何文件"

; An installed Velarin (of any version, here or in another folder) is first
; removed by its own uninstaller, which knows its files: a file the new
; version no longer has does not stay behind, and one uninstall entry
; describes one installation. Run in place (_?=), the uninstaller waits for
; its end and leaves itself and its folder, removed here.
Function RemovePrevious
    Push $R0
    Push $R1
    ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    StrCmp $R0 "" done
    IfFileExists "$R0\uninstall.exe" 0 done
    DetailPrint "卸载 $R0 中已安装的 Velarin"
    ClearErrors
    ExecWait '"$R0\uninstall.exe" /S _?=$R0' $R1
    IfErrors failed
    StrCmp $R1 0 0 failed
    Delete "$R0\uninstall.exe"
    RMDir "$R0"
    Goto done
    failed:
        MessageBox MB_OK|MB_ICONSTOP "无法卸载 $R0 中已安装的 Velarin（退出代码 $R1）。安装程序没有做任何更改。" /SD IDOK
        SetErrorLevel 2
        Quit
    done:
    Pop $R1
    Pop $R0
FunctionEnd

Section
    SetShellVarContext all
    SetRegView 64
    Call CheckNotRunning
    Call RemovePrevious
    SetOutPath "$INSTDIR"
    File /r "${STAGE}/*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; The Start-menu entries: the program, under the desktop entry's Chinese
    ; name, and its manual. Both start in the program's folder.
    SetOutPath "$INSTDIR"
    CreateDirectory "${START_MENU}"
    CreateShortcut "${START_MENU}\${APP_NAME}.lnk" "$INSTDIR\velarin.exe"
    CreateShortcut "${START_MENU}\使用说明.lnk" "$INSTDIR\${MANUAL}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velarin.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Velarin developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; The size Windows lists for it, in KB: the folder's files, the
    ; uninstaller among them.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    SetRegView 64
    Call un.CheckNotRunning
    Delete "${START_MENU}\${APP_NAME}.lnk"
    Delete "${START_MENU}\使用说明.lnk"
    RMDir "${START_MENU}"
    !include "${REMOVE}"
    Delete "$INSTDIR\uninstall.exe"
    ; The folder goes only when nothing else is left in it: it may be one the
    ; user chose, with files of their own.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
