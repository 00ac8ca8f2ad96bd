// The shell's open action: a document or a folder opens in the program the
// desktop associates with it, an address in the user's web browser. It runs
// xdg-open with the target as its one argument (never through a shell) and
// does not wait for it. Tests install a ShellRecorder, which takes the calls
// instead; a test run without one opens nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"

namespace shellapi {

// Results at or below 32 are errors, as the callers test them.
inline constexpr intptr_t SE_ERR_FNF = 2;            // no such file
inline constexpr intptr_t SE_ERR_ACCESSDENIED = 5;   // an address of a kind we do not hand on
inline constexpr intptr_t SE_ERR_NOASSOC = 31;       // nothing to open it with
inline constexpr intptr_t kShellExecuteOk = 42;

// operation "open" or empty; file is an address ("http://...", "mailto:...")
// or a Windows-style path (see winfs::Resolve). Addresses are handed on only
// for the schemes http, https, ftp and mailto: others (file:, javascript:,
// custom handlers) could start programs. parameters and directory only
// reach the recorder; showCmd is ignored.
intptr_t ShellExecute(win32::HWND hwnd, std::string_view operation, std::string_view file,
                      std::string_view parameters = {}, std::string_view directory = {}, int showCmd = 1);

struct ShellCall {
  std::string operation, file, parameters, directory;
  int showCmd = 0;
  std::string target;  // what xdg-open would be given
};

class ShellRecorder {
 public:
  ShellRecorder();   // installs itself
  ~ShellRecorder();  // uninstalls itself
  ShellRecorder(const ShellRecorder&) = delete;
  ShellRecorder& operator=(const ShellRecorder&) = delete;

  const std::vector<ShellCall>& calls() const { return calls_; }
  // The result the recorded calls return (default success).
  void setResult(intptr_t r) { result_ = r; }

 private:
  friend intptr_t ShellExecute(win32::HWND, std::string_view, std::string_view, std::string_view,
                               std::string_view, int);
  std::vector<ShellCall> calls_;
  intptr_t result_ = kShellExecuteOk;
  ShellRecorder* previous_ = nullptr;
};

}  // namespace shellapi
