// The check zek-tool.exe makes before it opens a device: access denied is a
// permission problem (exit 4), any other failure the device's (exit 1).
#include "platform/windows/io/win_node_access.h"

#include <gtest/gtest.h>

namespace zek::win {
namespace {

DWORD probe_error = ERROR_SUCCESS;
std::wstring probed;
DWORD ProbeAnswer(const std::wstring& path) {
  probed = path;
  return probe_error;
}

struct AccessCase {
  DWORD error;
  std::optional<AccessProblem> problem;
};

const std::string kPath = "\\\\?\\hid#vid_1a86&pid_2107#1";

TEST(HidPathAccessTest, AccessDeniedIsAPermissionProblem) {
  const std::string prefix = "cannot open " + kPath + ": ";
  const AccessCase cases[] = {
      {ERROR_SUCCESS, std::nullopt},
      {ERROR_ACCESS_DENIED,
       AccessProblem{prefix + "access denied; this account may not open the device: ask an "
                              "administrator whether a policy or security software blocks "
                              "USB devices",
                     true}},
      {ERROR_SHARING_VIOLATION,
       AccessProblem{prefix + "another program holds the device for itself alone", false}},
      {ERROR_FILE_NOT_FOUND, AccessProblem{prefix + "Windows error 2", false}},
  };
  for (const AccessCase& c : cases) {
    probe_error = c.error;
    const std::optional<AccessProblem> problem = HidPathAccessProblem(kPath, ProbeAnswer);
    ASSERT_EQ(problem.has_value(), c.problem.has_value()) << c.error;
    if (problem) {
      EXPECT_EQ(problem->cause, c.problem->cause);
      EXPECT_EQ(problem->permission, c.problem->permission) << c.error;
    }
    EXPECT_EQ(probed, L"\\\\?\\hid#vid_1a86&pid_2107#1");
  }
}

TEST(HidPathAccessTest, TheSystemProbeReportsWhyAPathDoesNotOpen) {
  EXPECT_EQ(SystemHandleOpenProbe(L"C:\\nonexistent-zek\\device"), DWORD{ERROR_PATH_NOT_FOUND});
  const std::optional<AccessProblem> missing = HidPathAccessProblem("C:\\nonexistent-zek\\device");
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->permission);
}

}  // namespace
}  // namespace zek::win
