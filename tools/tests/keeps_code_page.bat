@echo off
rem zek-tool.exe leaves the console's code pages as it found them: a batch file
rem saved in the local code page reads and writes its later lines in it.
chcp 936 > nul
for /f "delims=" %%p in ('code_page_probe.exe') do set before=%%p
zek-tool.exe --version > nul
zek-tool.exe --timeout 300 status > nul 2>&1
zek-tool.exe --version
for /f "delims=" %%p in ('code_page_probe.exe') do set after=%%p
echo before: %before%
echo after: %after%
if not "%before%"=="%after%" exit /b 1
if not "%before%"=="in=936 out=936" exit /b 1
echo code pages kept
