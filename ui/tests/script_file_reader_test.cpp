#include "ui/script_file_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zek {
namespace {

TEST(StdScriptFileReaderTest, ReadsTheWholeFileAsBytes) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "zek_ui_script_reader_test.txt";
  const std::string text =
      "\xEF\xBB\xBF"
      "delay 100\r\n// 注释\n";
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  StdScriptFileReader reader;
  EXPECT_EQ(reader.ReadShared(path.string()), std::vector<std::uint8_t>(text.begin(), text.end()));
  std::filesystem::remove(path);
}

TEST(StdScriptFileReaderTest, AMissingFileRaisesTheSystemsText) {
  StdScriptFileReader reader;
  try {
    reader.ReadShared("/nonexistent/zek/missing.txt");
    FAIL() << "no error raised";
  } catch (const std::runtime_error& error) {
    EXPECT_STRNE(error.what(), "");
  }
}

}  // namespace
}  // namespace zek
