#include "platform/linux/node_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zek::lnx {

int SystemNodeOpenProbe(const char* path) {
  const int fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

std::optional<std::string> NodeAccessProblem(const std::string& path, NodeOpenProbe probe) {
  const int error = probe(path.c_str());
  if (error == 0) return std::nullopt;
  std::string cause = "cannot open " + path + ": ";
  if (error == EACCES || error == EPERM) {
    cause += "permission denied; install packaging/linux/70-zek.rules (see the README)";
  } else {
    cause += std::strerror(error);
  }
  return cause;
}

}  // namespace zek::lnx
