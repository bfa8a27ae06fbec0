// The kept choice of the tree's view: what a file says, as a table (a missing,
// empty or damaged file means the full view), and a save that replaces the old
// file whole, into a folder it creates.
#include "platform/windows/window/view_preference.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zek::win {
namespace {

namespace fs = std::filesystem;

fs::path TestFolder() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return fs::path(temp) / L"zek-view-preference-test";
}

void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ViewPreferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(TestFolder(), ignored_);
    fs::create_directories(TestFolder());
  }
  void TearDown() override { fs::remove_all(TestFolder(), ignored_); }
  std::error_code ignored_;
};

struct FileCase {
  const char* name;
  const char* text;
  bool compact;
};

const FileCase kFileCases[] = {
    {"Compact", "compact=1\r\n", true},
    {"LongerThanOurs",
     "compact=1234567890123456789012345678901234567890123456789012345678901234567890", false},
    {"CompactWithoutLineEnd", "compact=1", true},
    {"CompactUnixLineEnd", "compact=1\n", true},
    {"Full", "compact=0\r\n", false},
    {"Empty", "", false},
    {"Damaged", "\x01\xFFgarbage", false},
    {"OtherValue", "compact=yes\r\n", false},
    {"Spaces", " compact=1\r\n", false},
};

TEST_F(ViewPreferenceTest, WhatAFileSays) {
  const std::wstring file = TestFolder() / L"view.ini";
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.name);
    Write(file, c.text);
    EXPECT_EQ(LoadCompactView(file), c.compact);
  }
  EXPECT_FALSE(LoadCompactView(TestFolder() / L"missing.ini"));
  fs::create_directories(TestFolder() / L"a-folder.ini");
  EXPECT_FALSE(LoadCompactView(TestFolder() / L"a-folder.ini"));
}

TEST_F(ViewPreferenceTest, ASaveReplacesTheFileWholeInAFolderItCreates) {
  const fs::path file = TestFolder() / L"zek-panel" / L"zek-panel-view.ini";
  ASSERT_TRUE(SaveCompactView(file.wstring(), true));
  EXPECT_EQ(Read(file), "compact=1\r\n");
  EXPECT_TRUE(LoadCompactView(file.wstring()));
  ASSERT_TRUE(SaveCompactView(file.wstring(), false));
  EXPECT_EQ(Read(file), "compact=0\r\n");
  EXPECT_FALSE(LoadCompactView(file.wstring()));
  // Nothing left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(ViewPreferenceTest, ThisTestsFolderHasNoUninstallerSoTheFileLiesBesideTheExe) {
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  EXPECT_EQ(fs::path(DefaultViewPreferencePath()),
            fs::path(exe).parent_path() / L"zek-panel-view.ini");
}

}  // namespace
}  // namespace zek::win
