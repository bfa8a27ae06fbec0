#include "common/file_retention.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zek {
namespace {

struct RetentionCase {
  const char* name;
  std::vector<AgedFile> files;
  std::size_t keep;
  std::vector<std::wstring> deleted;
};

const RetentionCase kRetentionCases[] = {
    {"EmptyFolder", {}, 10, {}},
    {"FewerThanKeptStay", {{L"a.dmp", 1}, {L"b.dmp", 2}}, 10, {}},
    {"ExactlyKeptStay", {{L"a.dmp", 1}, {L"b.dmp", 2}, {L"c.dmp", 3}}, 3, {}},
    // Listed out of order: the age decides, not the listing or the name.
    {"OldestGoFirstWhateverTheListing",
     {{L"z.dmp", 5}, {L"a.dmp", 9}, {L"m.dmp", 1}, {L"b.dmp", 7}, {L"y.dmp", 3}},
     2,
     {L"z.dmp", L"y.dmp", L"m.dmp"}},
    {"SameTimeTheLaterNameIsNewer",
     {{L"b.dmp", 4}, {L"c.dmp", 4}, {L"a.dmp", 4}},
     1,
     {L"b.dmp", L"a.dmp"}},
    {"KeepNoneDeletesAll", {{L"a.dmp", 2}, {L"b.dmp", 1}}, 0, {L"a.dmp", L"b.dmp"}},
};

class FileRetentionTest : public ::testing::TestWithParam<RetentionCase> {};

TEST_P(FileRetentionTest, DeletesExactlyTheFilesBeyondTheNewest) {
  const RetentionCase& c = GetParam();
  EXPECT_EQ(FilesBeyondNewest(c.files, c.keep), c.deleted);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileRetentionTest, ::testing::ValuesIn(kRetentionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zek
