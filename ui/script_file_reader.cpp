#include "ui/script_file_reader.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace zek {
namespace {

[[noreturn]] void ThrowSystemError() {
  const int code = errno != 0 ? errno : EIO;
  throw std::runtime_error(std::generic_category().message(code));
}

}  // namespace

std::vector<std::uint8_t> StdScriptFileReader::ReadShared(const std::string& utf8_path) {
  errno = 0;
  std::ifstream file(utf8_path, std::ios::binary);
  if (!file) ThrowSystemError();
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  if (file.bad()) ThrowSystemError();
  return bytes;
}

}  // namespace zek
