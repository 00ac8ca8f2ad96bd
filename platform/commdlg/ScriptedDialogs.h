// Common dialogs answered from a script (tests): each expected dialog gives
// its answer in order, every request is kept for the test to read, and a
// dialog nobody expected is reported like an unexpected modal window and
// cancelled.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "platform/commdlg/Provider.h"

namespace commdlg {

class ScriptedDialogs final : public DialogProvider {
 public:
  using FileStep = std::function<FileAnswer(const FileRequest&)>;
  using ColorStep = std::function<ColorAnswer(const ColorRequest&)>;

  ScriptedDialogs& expectFile(FileStep step);
  ScriptedDialogs& expectFile(FileAnswer answer);
  ScriptedDialogs& expectColor(ColorStep step);
  ScriptedDialogs& expectColor(ColorAnswer answer);

  const std::vector<FileRequest>& fileRequests() const { return files_; }
  const std::vector<ColorRequest>& colorRequests() const { return colors_; }
  size_t pending() const { return steps_.size(); }

  FileAnswer ShowFileDialog(const FileRequest& request) override;
  ColorAnswer ShowColorDialog(const ColorRequest& request) override;

 private:
  std::deque<std::variant<FileStep, ColorStep>> steps_;
  std::vector<FileRequest> files_;
  std::vector<ColorRequest> colors_;
};

// Installs a provider for the life of the object, then restores the previous one.
class ScopedDialogProvider {
 public:
  explicit ScopedDialogProvider(std::shared_ptr<DialogProvider> p) : previous_(SetDialogProvider(std::move(p))) {}
  ~ScopedDialogProvider() { SetDialogProvider(std::move(previous_)); }
  ScopedDialogProvider(const ScopedDialogProvider&) = delete;
  ScopedDialogProvider& operator=(const ScopedDialogProvider&) = delete;

 private:
  std::shared_ptr<DialogProvider> previous_;
};

// Answers for scripts.
inline FileAnswer Chosen(std::string path, size_t filterIndex = 0) {
  return FileAnswer{Outcome::Confirmed, std::move(path), filterIndex};
}
inline FileAnswer CancelledFile() { return FileAnswer{}; }
inline ColorAnswer ChosenColor(COLORREF c, std::array<COLORREF, 16> custom = {}) {
  return ColorAnswer{Outcome::Confirmed, c, custom};
}

}  // namespace commdlg
