; The Windows installer: the VST3 plug-in where every Windows host looks, its factory presets in
; Steinberg's shared preset folder, and velmo-render.exe in the program folder (optionally on
; PATH), with an uninstaller that removes exactly those. Built by the Windows tree
; (VelmoWindowsInstaller) with, from the command line:
;   makensis -DPRODUCT=<name> -DMAKER=<company> -DVERSION=<version> (cmake/Product.cmake's)
;            -DBUNDLE=<Velmo.vst3> -DRENDERER=<velmo-render.exe>
;            -DPRESETS=<folder of .vstpreset> -DPRESET_DELETES=<.nsh> -DLICENCE=<text>
;            -DPATH_HELPER=<velmo-path.exe> -DICON=<.ico> -DOUTFILE=<setup.exe> velmo.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${MAKER} ${PRODUCT}"
; The quiet uninstall that scripts and management tools run (the entry's QuietUninstallString).
; An uninstaller started from the program folder copies itself into %TEMP%, starts the copy and
; returns at once, and the copy is left for deletion at the next restart. Instead cmd.exe, which
; needs no removing, copies it, runs the copy for the program folder (_?=, which must come last
; and unquoted), waits for it, deletes the copy and exits with the uninstaller's status: when
; this command returns, everything is gone. Where the folder stands unquoted, it is a variable
; read with delayed expansion, so that "&", "(" or ")" in its name are only characters.
!define UNINSTALL_COPY '"%TEMP%\${MAKER} ${PRODUCT} uninstall.exe"'
!define QUIET_UNINSTALL '"$SYSDIR\cmd.exe" /d /v:on /c set "folder=$INSTDIR"& copy /b /y "$INSTDIR\Uninstall.exe" ${UNINSTALL_COPY} > nul && start "" /wait ${UNINSTALL_COPY} /S _?=!folder!& set status=!errorlevel!& del ${UNINSTALL_COPY}& exit !status!'

Name "${MAKER} ${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${MAKER}\${PRODUCT}"
BrandingText "${MAKER} ${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${MAKER} ${PRODUCT}"
VIAddVersionKey "CompanyName" "${MAKER}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${MAKER} ${PRODUCT} installer"
VIAddVersionKey "LegalCopyright" "${MAKER}"

!define MUI_ABORTWARNING
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "${MAKER} ${PRODUCT} needs 64-bit Windows."
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "VST3 plug-in" SectionPlugin
    SectionIn RO
    ; The plug-in, where every VST3 host looks (C:\Program Files\Common Files\VST3).
    SetOutPath "$COMMONFILES64\VST3"
    File /r "${BUNDLE}"
    ; The factory presets, in Steinberg's folder for every user's presets of this plug-in.
    SetShellVarContext all
    SetOutPath "$APPDATA\VST3 Presets\${MAKER}\${MAKER} ${PRODUCT}"
    File "${PRESETS}\*.vstpreset"

    SetOutPath "$INSTDIR"
    File "/oname=velmo-render.exe" "${RENDERER}"
    File "/oname=LICENCE.txt" "${LICENCE}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${MAKER} ${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '${QUIET_UNINSTALL}'
    ; The uninstaller carries the product's icon.
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\Uninstall.exe",0'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; What the list of installed programs shows as the size, in KiB: the three folders' files.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "$COMMONFILES64\VST3\${PRODUCT}.vst3" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    ${GetSize} "$APPDATA\VST3 Presets\${MAKER}\${MAKER} ${PRODUCT}" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Add to PATH" SectionPath
    ; The program folder at the end of the system's PATH, once; programs started afterwards see
    ; it. NSIS's strings hold 1 024 characters and PATHs are often longer, so velmo-path.exe
    ; reads and writes the whole value (packaging/windows/PathEntry.cpp).
    InitPluginsDir
    File "/oname=$PLUGINSDIR\velmo-path.exe" "${PATH_HELPER}"
    ExecWait '"$PLUGINSDIR\velmo-path.exe" add "$INSTDIR"' $0
    ${If} $0 == 0
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
    ${ElseIf} $0 != 3
        MessageBox MB_ICONEXCLAMATION "The program folder could not be added to PATH (error $0): PATH is as it was." /SD IDOK
    ${EndIf}
SectionEnd

LangString DescriptionPlugin ${LANG_ENGLISH} "The VST3 plug-in in C:\Program Files\Common Files\VST3, its factory presets, and velmo-render.exe in the program folder."
LangString DescriptionPath ${LANG_ENGLISH} "Puts the program folder on PATH: a command prompt or PowerShell runs velmo-render by its name."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionPlugin} $(DescriptionPlugin)
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} $(DescriptionPath)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
    ; Exactly what was installed: the user's own presets beside the factory ones, and the
    ; settings file in the user's application data, stay.
    RMDir /r "$COMMONFILES64\VST3\${PRODUCT}.vst3"
    SetShellVarContext all
    !define FACTORY "$APPDATA\VST3 Presets\${MAKER}\${MAKER} ${PRODUCT}"
    !include "${PRESET_DELETES}" ; one Delete per factory preset, written by the build
    RMDir "${FACTORY}" ; only if nothing of the user's is left in it
    RMDir "$APPDATA\VST3 Presets\${MAKER}"

    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
    ${If} $0 == 1
        InitPluginsDir
        File "/oname=$PLUGINSDIR\velmo-path.exe" "${PATH_HELPER}"
        ExecWait '"$PLUGINSDIR\velmo-path.exe" remove "$INSTDIR"' $0
        ${If} $0 != 0
        ${AndIf} $0 != 3
            MessageBox MB_ICONEXCLAMATION "The program folder could not be taken off PATH (error $0)." /SD IDOK
        ${EndIf}
    ${EndIf}

    Delete "$INSTDIR\velmo-render.exe"
    Delete "$INSTDIR\LICENCE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${MAKER}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
