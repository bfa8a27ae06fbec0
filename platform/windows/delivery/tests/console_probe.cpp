// Stands in for cmd.exe (through ComSpec) when a test has the panel open the
// zek-tool console: writes what cmd would get, its command line, working folder
// and PATH, one per line as UTF-16, to the file ZEK_PROBE_OUT names, and ends.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::wstring Variable(const wchar_t* name) {
  const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), length));
  return value;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring out = Variable(L"ZEK_PROBE_OUT");
  if (out.empty()) return 1;
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  const std::wstring text =
      std::wstring(GetCommandLineW()) + L"\n" + folder + L"\n" + Variable(L"PATH") + L"\n";
  std::ofstream file(std::filesystem::path(out), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(text.data()),
             static_cast<std::streamsize>(text.size() * sizeof(wchar_t)));
  return file ? 0 : 1;
}
