@echo off
rem Removes what install.cmd registered.
rem   uninstall.cmd            the registration for the current user
rem   uninstall.cmd /machine   the registration for every user (run as administrator)
setlocal
set "here=%~dp0"
set "scope=/n /i:user"
set "what=the current user"
if /i "%~1"=="/machine" (set "scope=" & set "what=every user of this computer")
set "reg64="
set "reg32=%SystemRoot%\System32\regsvr32.exe"
if exist "%SystemRoot%\SysWOW64\regsvr32.exe" (
  set "reg32=%SystemRoot%\SysWOW64\regsvr32.exe"
  set "reg64=%SystemRoot%\System32\regsvr32.exe"
  if exist "%SystemRoot%\Sysnative\regsvr32.exe" set "reg64=%SystemRoot%\Sysnative\regsvr32.exe"
)
set "failed="
if defined reg64 (
  "%reg64%" /s /u %scope% "%here%x64\Tavolin.dll"
  if errorlevel 1 set "failed=1"
)
"%reg32%" /s /u %scope% "%here%x86\Tavolin.dll"
if errorlevel 1 set "failed=1"
if defined failed (
  echo Tavolin could not be removed for %what%.
  if not defined TAVOLIN_QUIET pause
  exit /b 1
)
echo Tavolin is removed for %what%.
if not defined TAVOLIN_QUIET pause
exit /b 0
