// The group's file on a real Windows file system (Wine): replaced whole through a
// new file and a move, the old file untouched when the replace fails, and where an
// installed and a portable panel keep it.
#include "platform/windows/io/group_store_file.h"
#include "platform/windows/io/whole_file.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/windows/io/panel_data_folder.h"
#include "ui/group_file.h"

namespace zek::win {
namespace {

namespace fs = std::filesystem;

class GroupStoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / L"zek-group-store-test";
    fs::remove_all(root_);
    fs::create_directories(root_);
    folder_ = root_ / L"data";  // made by the first write
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path File() const { return folder_ / kGroupFileName; }
  fs::path NewFile() const { return folder_ / (std::wstring(kGroupFileName) + kNewFileSuffix); }
  static void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path root_;
  fs::path folder_;
};

TEST_F(GroupStoreFileTest, AFirstStartFindsNothing) {
  GroupStoreFile store(folder_.wstring(), kGroupFileName);
  EXPECT_EQ(store.Read().state, GroupStoreContent::State::Missing);
}

TEST_F(GroupStoreFileTest, ReplaceMakesTheFolderAndLeavesNoNewFile) {
  GroupStoreFile store(folder_.wstring(), kGroupFileName);
  const std::string text = FormatGroupFile({"ZEKSIM0001", "ZEKSIM0002"});
  ASSERT_TRUE(store.Replace(text));
  EXPECT_EQ(Bytes(File()), text);
  EXPECT_FALSE(fs::exists(NewFile()));
  const GroupStoreContent read = store.Read();
  EXPECT_EQ(read.state, GroupStoreContent::State::Read);
  EXPECT_EQ(read.text, text);
}

TEST_F(GroupStoreFileTest, ReplaceReplacesAnOlderLongerFileWhole) {
  fs::create_directories(folder_);
  Put(File(), FormatGroupFile({"A-LONG-OLD-SERIAL-1", "A-LONG-OLD-SERIAL-2"}));
  // A half-written new file from a run that crashed does not get in the way.
  Put(NewFile(), "zek-panel gro");
  GroupStoreFile store(folder_.wstring(), kGroupFileName);
  const std::string text = FormatGroupFile({"B"});
  ASSERT_TRUE(store.Replace(text));
  EXPECT_EQ(Bytes(File()), text);
  EXPECT_FALSE(fs::exists(NewFile()));
}

TEST_F(GroupStoreFileTest, AReplaceThatFailsLeavesTheOldFile) {
  fs::create_directories(folder_);
  const std::string old_text = FormatGroupFile({"OLD"});
  Put(File(), old_text);
  // The new file's name taken by a folder: the write fails before the move.
  fs::create_directories(NewFile());
  GroupStoreFile store(folder_.wstring(), kGroupFileName);
  EXPECT_FALSE(store.Replace(FormatGroupFile({"NEW"})));
  EXPECT_EQ(Bytes(File()), old_text);
}

TEST_F(GroupStoreFileTest, AFileThatCannotBeOpenedIsUnreadable) {
  fs::create_directories(File());  // a folder where the file should be
  GroupStoreFile store(folder_.wstring(), kGroupFileName);
  EXPECT_EQ(store.Read().state, GroupStoreContent::State::Unreadable);
}

TEST_F(GroupStoreFileTest, AHugeFileIsReadOnlyFarEnoughToBeRefused) {
  fs::create_directories(folder_);
  Put(File(), std::string(4 * kMaxGroupFileBytes, 'x'));
  GroupStoreFile store(folder_.wstring(), kGroupFileName);
  const GroupStoreContent read = store.Read();
  EXPECT_EQ(read.state, GroupStoreContent::State::Read);
  EXPECT_EQ(read.text.size(), kMaxGroupFileBytes + 1);
  EXPECT_EQ(ParseGroupFile(read.text), std::nullopt);
}

TEST_F(GroupStoreFileTest, WithoutAFolderNothingIsReadOrWritten) {
  GroupStoreFile store({}, kGroupFileName);
  EXPECT_EQ(store.Read().state, GroupStoreContent::State::Missing);
  EXPECT_FALSE(store.Replace(FormatGroupFile({"A"})));
}

fs::path RoamingAppData() {
  PWSTR path = nullptr;
  fs::path result;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}

TEST_F(GroupStoreFileTest, APortablePanelKeepsItBesideItsExeAnInstalledOneInAppData) {
  const fs::path exe_folder = root_ / L"panel";
  fs::create_directories(exe_folder);
  EXPECT_EQ(fs::path(PanelDataFolder(exe_folder.wstring())), exe_folder);
  Put(exe_folder / kInstalledMarker, "MZ");
  EXPECT_EQ(fs::path(PanelDataFolder(exe_folder.wstring())), RoamingAppData() / L"zek-panel");
}

TEST(ExeFolderTest, IsTheFolderOfTheRunningExe) {
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  EXPECT_EQ(fs::path(ExeFolder()), fs::path(path).parent_path());
}

}  // namespace
}  // namespace zek::win
