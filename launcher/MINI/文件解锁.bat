@echo off
rem Companion of Unlatcher.exe. Unlatcher writes the path of a locked file to C:\xx.ini, section
rem [filelist], key 0, and starts this script from its own folder. The script makes the file
rem deletable and renamable as far as a script can: it clears the read-only, system and hidden
rem attributes and proves the file can be renamed by renaming it and back. A file that another
rem program holds open cannot be released from a script; that is reported instead.
rem Each run appends one line to C:\xx.log: the outcome word, a space, the path in quotes.
rem Outcomes: UNLOCKED, LOCKED, MISSING, FOLDER, EMPTY, NOSETTINGS, RENAMED (the rename back failed).
rem Set UNLATCHER_NOPAUSE to end without waiting for a key.
setlocal
set "ini=C:\xx.ini"
set "log=C:\xx.log"
set "target="
set "insec="
set "found="
set "outcome="
if not exist "%ini%" (
  set "outcome=NOSETTINGS"
  goto report
)

rem Only key 0 of section [filelist] counts; other sections may have a key 0 of their own.
for /f "usebackq tokens=1,* delims==" %%a in ("%ini%") do (
  call :section "%%a"
  if not defined found if defined insec if "%%a"=="0" set "target=%%b"
  if not defined found if defined insec if "%%a"=="0" set "found=1"
)
rem Quotes cannot be part of a file name; a path copied "as path" comes with them.
if defined target set "target=%target:"=%"
if not defined target (
  set "outcome=EMPTY"
  goto report
)

rem Wine's cmd decodes the lines of for /f byte by byte, which garbles non-ASCII paths; there set /p
rem reads the whole file with the right code page, and the value follows the first "=".
if exist "%target%" goto located
set "whole="
set "alt="
set /p whole=<"%ini%"
if defined whole for /f "tokens=1,* delims==" %%a in ("%whole%") do set "alt=%%b"
if defined alt set "alt=%alt:"=%"
if defined alt if exist "%alt%" set "target=%alt%"
:located

if exist "%target%\*" (
  set "outcome=FOLDER"
  goto report
)
if not exist "%target%" (
  set "outcome=MISSING"
  goto report
)
rem One attribute per call: Wine's attrib applies only the last of several.
attrib -r "%target%" >nul 2>&1
attrib -s "%target%" >nul 2>&1
attrib -h "%target%" >nul 2>&1
set "probe=%target%.unlatch"
if exist "%probe%" set "probe=%target%.unlatch%RANDOM%"
if exist "%probe%" (
  set "outcome=LOCKED"
  goto report
)
move "%target%" "%probe%" >nul 2>&1
if errorlevel 1 (
  set "outcome=LOCKED"
  goto report
)
if not exist "%probe%" (
  set "outcome=LOCKED"
  goto report
)
move "%probe%" "%target%" >nul 2>&1
if errorlevel 1 (
  set "outcome=RENAMED"
  goto report
)
set "outcome=UNLOCKED"

:report
>>"%log%" echo %outcome% "%target%"
goto say_%outcome%
:say_UNLOCKED
echo 文件已解锁，现在可以删除或改名："%target%"
goto done
:say_LOCKED
echo 文件正被其他程序占用，系统不允许用脚本解除占用："%target%"
echo 请关闭占用它的程序后再试。
goto done
:say_MISSING
echo 找不到这个文件："%target%"
goto done
:say_FOLDER
echo 不支持文件夹："%target%"
goto done
:say_EMPTY
echo 没有指定要解锁的文件。
goto done
:say_NOSETTINGS
echo 找不到设置文件 "%ini%"。
goto done
:say_RENAMED
echo 文件未能改回原名，现在的名字是："%probe%"
goto done

:done
if not defined UNLATCHER_NOPAUSE pause
if "%outcome%"=="UNLOCKED" (exit /b 0) else (exit /b 1)

rem Follows the section headers: insec is set while the lines belong to [filelist].
:section
set "key=%~1"
if not "%key:~0,1%"=="[" goto :eof
if /i "%key%"=="[filelist]" (set "insec=1") else (set "insec=")
goto :eof
