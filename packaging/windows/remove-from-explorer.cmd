@echo off
rem Removes what add-to-explorer.cmd added: the "Set SWF Version to 9" entry
rem of the current user's context menu for .swf files and Kestrabin in the
rem Send To menu, and nothing else.
setlocal
rem Started by a double-click, cmd is given this script's full path and closes
rem its window when the script ends: the script then waits for a key, so that
rem what it printed can be read. Typed in cmd by its name, it does not wait.
set "wait="
if "%~0"=="%~f0" set "wait=1"
call :remove
set "status=%errorlevel%"
if defined wait pause
exit /b %status%

:remove
rem Each step is checked with "if errorlevel": Wine's cmd takes "||" for a failure always.
rem The system's own reg and cscript: cmd looks in the current folder first.
set "reg=%SystemRoot%\System32\reg.exe"
set "cscript=%SystemRoot%\System32\cscript.exe"
set "swf=HKCU\Software\Classes\SystemFileAssociations\.swf"
set "key=%swf%\shell\Kestrabin"
"%reg%" query "%key%" >nul 2>&1
if errorlevel 1 (
  echo Nothing to remove: "Set SWF Version to 9" is not in the menu.
) else (
  "%reg%" delete "%key%" /f >nul
  if errorlevel 1 exit /b 1
  echo Removed "Set SWF Version to 9" from the menu of .swf files.
)
rem Adding the entry made the keys above it where there were none; each goes
rem too once nothing else is in it.
call :remove_if_empty "%swf%\shell"
call :remove_if_empty "%swf%"
"%cscript%" //nologo "%~dp0send-to.js" remove
if errorlevel 1 exit /b 1
exit /b 0

rem Deletes the key %1 when it holds no value and no key: reg then prints no
rem line that is not blank (for /f skips the blank ones). reg's path goes
rem unquoted: for /f would take a command's first quote away.
:remove_if_empty
set "held="
for /f "delims=" %%L in ('%reg% query "%~1" 2^>nul') do set "held=1"
if not defined held "%reg%" delete "%~1" /f >nul 2>&1
exit /b 0
