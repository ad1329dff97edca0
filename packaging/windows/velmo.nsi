; The Windows installer: the VST3 plug-in where every Windows host looks, its factory presets in
; Steinberg's shared preset folder, and velmo-render.exe in the program folder (optionally on
; PATH), with an uninstaller that removes exactly those. Built by the Windows tree
; (VelmoWindowsInstaller) with, from the command line:
;   makensis -DPRODUCT=<name> -DMAKER=<company> -DVERSION=<version> (cmake/Product.cmake's)
;            -DBUNDLE=<Velmo.vst3> -DRENDERER=<velmo-render.exe>
;            -DPRESETS=<folder of .vstpreset> -DPRESET_DELETES=<.nsh> -DLICENCE=<text>
;            -DOUTFILE=<setup.exe> velmo.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"
!include "StrFunc.nsh"
${StrStr}
${UnStrRep}

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${MAKER} ${PRODUCT}"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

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

Section "VST3 plug-in and factory presets" SectionPlugin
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
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "velmo-render on the PATH" SectionPath
    ; The program folder at the end of the system's PATH, once; programs started afterwards see it.
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    ${StrStr} $1 ";$0;" ";$INSTDIR;"
    ${If} $1 == ""
        ${If} $0 == ""
            WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$INSTDIR"
        ${Else}
            WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0;$INSTDIR"
        ${EndIf}
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
    ${EndIf}
SectionEnd

LangString DescriptionPlugin ${LANG_ENGLISH} "The plug-in in C:\Program Files\Common Files\VST3, its factory presets, and velmo-render.exe in the program folder."
LangString DescriptionPath ${LANG_ENGLISH} "Lets a command prompt or PowerShell run velmo-render by its name."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionPlugin} $(DescriptionPlugin)
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} $(DescriptionPath)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
    ; Exactly what was installed: the user's own presets beside the factory ones, and the
    ; settings file in the user's application data, stay.
    RMDir /r "$COMMONFILES64\VST3\Velmo.vst3"
    SetShellVarContext all
    !define FACTORY "$APPDATA\VST3 Presets\${MAKER}\${MAKER} ${PRODUCT}"
    !include "${PRESET_DELETES}" ; one Delete per factory preset, written by the build
    RMDir "${FACTORY}" ; only if nothing of the user's is left in it
    RMDir "$APPDATA\VST3 Presets\${MAKER}"

    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
    ${If} $0 == 1
        ReadRegStr $1 HKLM "${ENVIRONMENT_KEY}" "Path"
        ${UnStrRep} $2 ";$1;" ";$INSTDIR;" ";"
        ; Without the separators added around it.
        StrCpy $2 $2 "" 1
        StrCpy $2 $2 -1
        WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$2"
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
    ${EndIf}

    Delete "$INSTDIR\velmo-render.exe"
    Delete "$INSTDIR\LICENCE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${MAKER}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
