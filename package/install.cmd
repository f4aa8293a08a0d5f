@echo off
rem Registers Tavolin for both bitnesses.
rem   install.cmd            for the current user only (no administrator rights needed)
rem   install.cmd /machine   for every user of this computer (run as administrator)
setlocal
set "here=%~dp0"
set "scope=/n /i:user"
set "what=the current user"
if /i "%~1"=="/machine" (set "scope=" & set "what=every user of this computer")
call :folders
set "failed="
if defined reg64 (
  "%reg64%" /s %scope% "%here%x64\Tavolin.dll"
  if errorlevel 1 set "failed=1"
)
"%reg32%" /s %scope% "%here%x86\Tavolin.dll"
if errorlevel 1 set "failed=1"
if defined failed (
  echo Tavolin could not be registered for %what%.
  if /i "%~1"=="/machine" echo Run install.cmd /machine from a command prompt opened as administrator.
  if not defined TAVOLIN_QUIET pause
  exit /b 1
)
echo Tavolin is registered for %what%.
if not defined TAVOLIN_QUIET pause
exit /b 0

:folders
rem The 64-bit regsvr32 registers the 64-bit DLL, the 32-bit one the 32-bit DLL. A 32-bit
rem command prompt on 64-bit Windows sees the 64-bit system folder as Sysnative.
set "reg64="
set "reg32=%SystemRoot%\System32\regsvr32.exe"
if exist "%SystemRoot%\SysWOW64\regsvr32.exe" (
  set "reg32=%SystemRoot%\SysWOW64\regsvr32.exe"
  set "reg64=%SystemRoot%\System32\regsvr32.exe"
  if exist "%SystemRoot%\Sysnative\regsvr32.exe" set "reg64=%SystemRoot%\Sysnative\regsvr32.exe"
)
exit /b 0
