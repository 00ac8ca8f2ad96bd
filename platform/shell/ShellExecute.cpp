/*
 * Checks an open request, resolves its target, and either hands the call to the innermost
 * ShellRecorder or starts xdg-open detached with the target as its only argument. Addresses pass
 * only with four schemes; anything else is resolved as a Windows-style path to an absolute Linux
 * path that must exist. Each ShellRecorder saves the previous global on construction and restores
 * it on destruction, so recorders nest.
 */
#include "platform/shell/ShellExecute.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/fs/Paths.h"
#include "platform/net/Scheme.h"
#include "platform/shell/Process.h"
#include "platform/text/Strings.h"

namespace shellapi {

namespace {

ShellRecorder* g_recorder = nullptr;

// Any KV_TEST value but empty or "0" is a test run, in which nothing is opened.
bool IsTestRun() {
  const char* t = std::getenv("KV_TEST");
  return t && *t && std::string_view(t) != "0";
}

// Searches PATH, or a default list when it is unset or empty, for the first executable of that
// name; relative entries are skipped, so the current folder never supplies the opener.
std::filesystem::path FindInPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty() || dir.front() != '/') continue;
    const auto candidate = std::filesystem::path(dir) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

intptr_t ShellExecute(win32::HWND, std::string_view operation, std::string_view file, std::string_view parameters,
                      std::string_view directory, int showCmd) {
  const std::string op = text::AsciiLower(operation);
  // Empty counts as "open"; any other verb has nothing to run it.
  if (!op.empty() && op != "open") return SE_ERR_NOASSOC;
  const std::string trimmed = text::Trim(file);
  if (trimmed.empty()) return SE_ERR_FNF;
  std::string target;
  if (const std::string scheme = net::SchemeOf(trimmed); !scheme.empty()) {
    if (scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "mailto") return SE_ERR_ACCESSDENIED;
    target = std::string(trimmed);
  } else {
    std::error_code ec;
    const auto path = std::filesystem::absolute(winfs::Resolve(trimmed), ec);
    if (ec || !std::filesystem::exists(path, ec)) return SE_ERR_FNF;
    target = path.string();
  }
  if (g_recorder) {
    g_recorder->calls_.push_back(ShellCall{std::string(operation), std::string(file), std::string(parameters),
                                           std::string(directory), showCmd, target});
    return g_recorder->result_;
  }
  if (IsTestRun()) return SE_ERR_NOASSOC;
  const auto opener = FindInPath("xdg-open");
  if (opener.empty()) return SE_ERR_NOASSOC;
  return winshell::StartDetached(opener.string(), {target}) ? kShellExecuteOk : SE_ERR_NOASSOC;
}

ShellRecorder::ShellRecorder() : previous_(g_recorder) { g_recorder = this; }

ShellRecorder::~ShellRecorder() { g_recorder = previous_; }

}  // namespace shellapi
