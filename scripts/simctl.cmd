@echo off
rem simctl.cmd - send one live command to the running device simulator(s)
rem on Windows, as scripts/simctl does on Linux. Every simulator that runs
rem has a control file of its own, quellvanz-sim-PROCESSID.ctl in
rem %LOCALAPPDATA%\quellvanz-sim (in the user's temporary folder when
rem LOCALAPPDATA is not set), and the command goes to each of them.
rem A running simulator keeps its file open and lets nobody delete it: a
rem file that can be deleted was left behind by a simulator that is gone.
rem See docs/device-library.md.
setlocal EnableExtensions DisableDelayedExpansion

if "%~1"=="" goto usage
if "%~1"=="-h" goto usage
if "%~1"=="--help" goto usage

rem The command as typed, without quotes ("conn=cycle:5/2 err4=3@4/1").
set "line=%*"
set "line=%line:"=%"

if defined LOCALAPPDATA (
    set "folder=%LOCALAPPDATA%\quellvanz-sim"
) else if defined TMP (
    set "folder=%TMP%\quellvanz-sim"
) else (
    set "folder=%TEMP%\quellvanz-sim"
)

set sent=0
rem dir lists the files (a for over a quoted pattern would not work everywhere).
for /f "delims=" %%N in ('dir /b /a-d "%folder%\quellvanz-sim-*.ctl" 2^>nul') do call :send "%folder%\%%N"
if "%sent%"=="0" (
    echo simctl: no running simulator ^(no control file in %folder%^) 1>&2
    exit /b 1
)
exit /b 0

rem :send FILE - appends the line to one simulator's file.
:send
set "file=%~1"
for %%A in ("%file%") do set "attributes=%%~aA"
rem A plain file only: no folder (d), no link or other reparse point (l).
if not "%attributes:d=%"=="%attributes%" goto :eof
if not "%attributes:l=%"=="%attributes%" (
    echo simctl: %file% is a link; skipped 1>&2
    goto :eof
)
del /q "%file%" >nul 2>&1
if not exist "%file%" goto :eof
rem The redirection first, so that a digit at the end of the command is
rem never taken for a stream number; echo: also writes "on" or "off".
>>"%file%" echo:%line%
set /a sent+=1
goto :eof

:usage
echo usage: simctl.cmd COMMAND
echo   simctl.cmd unplug         state 0: device gone
echo   simctl.cmd plug           state 1 again
echo   simctl.cmd err 3 2        error code 2 on slot 3
echo   simctl.cmd stop 5         slot 5 stands still
echo   simctl.cmd "pid=62166 usb=210"   any QUELLVANZ_SIM items
exit /b 0
