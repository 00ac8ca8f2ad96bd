#include "installer/setup/SystemPackages.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace pkstub {

namespace {
// A loader that hangs (a library's constructor waiting on something) is
// given up on: the package then counts as there, as nothing can be said.
constexpr int kProbeMilliseconds = 10000;
}  // namespace

bool LibraryLoads(const std::string& soname) {
  if (void* loaded = ::dlopen(soname.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
    ::dlclose(loaded);
    return true;
  }
  int done[2];
  if (::pipe2(done, O_CLOEXEC) != 0) return true;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(done[0]);
    ::_exit(::dlopen(soname.c_str(), RTLD_LAZY) ? 0 : 1);
  }
  ::close(done[1]);
  if (child < 0) {
    ::close(done[0]);
    return true;
  }
  // The pipe's end comes when the child ends.
  pollfd p{done[0], POLLIN, 0};
  int ready = 0;
  while ((ready = ::poll(&p, 1, kProbeMilliseconds)) < 0 && errno == EINTR) {
  }
  ::close(done[0]);
  if (ready == 0) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (ready == 0) return true;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> MissingPackages(const std::vector<NeededPackage>& needed) {
  std::vector<std::string> missing;
  for (const NeededPackage& n : needed)
    if (!LibraryLoads(n.soname)) missing.push_back(n.package);
  return missing;
}

const std::vector<NeededPackage>& ProgramPackages() {
  // The portal's engine; its pages play no sound or video, so no media
  // plugins are asked for.
  static const std::vector<NeededPackage> packages{{"libwebkit2gtk-4.1.so.0", "libwebkit2gtk-4.1-0"}};
  return packages;
}

}  // namespace pkstub
