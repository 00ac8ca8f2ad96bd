/*
 * Answers file and colour dialogs from one shared queue of steps, in call order. Each call records
 * its request before anything else, so every request can be read even when it was unexpected. A
 * call takes the front step only when that step is of its own kind.
 */
#include "platform/commdlg/ScriptedDialogs.h"

#include "platform/win/Modal.h"

namespace commdlg {

ScriptedDialogs& ScriptedDialogs::expectFile(FileStep step) {
  steps_.emplace_back(std::move(step));
  return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFile(FileAnswer answer) {
  // The answer is captured by value, so this step returns the same answer whatever the request
  // holds.
  return expectFile([answer](const FileRequest&) { return answer; });
}

ScriptedDialogs& ScriptedDialogs::expectColor(ColorStep step) {
  steps_.emplace_back(std::move(step));
  return *this;
}

ScriptedDialogs& ScriptedDialogs::expectColor(ColorAnswer answer) {
  return expectColor([answer](const ColorRequest&) { return answer; });
}

FileAnswer ScriptedDialogs::ShowFileDialog(const FileRequest& request) {
  files_.push_back(request);
  // A step of the wrong kind stays at the front, so pending() still counts it. The caller gets a
  // default-built answer, whose outcome is Cancelled.
  if (steps_.empty() || !std::holds_alternative<FileStep>(steps_.front())) {
    win::ReportUnexpectedModal("file dialog \"" + request.title + "\"");
    return FileAnswer{};
  }
  // The step is moved out before it is popped, because popping destroys the stored function.
  FileStep step = std::get<FileStep>(std::move(steps_.front()));
  steps_.pop_front();
  return step(request);
}

ColorAnswer ScriptedDialogs::ShowColorDialog(const ColorRequest& request) {
  colors_.push_back(request);
  if (steps_.empty() || !std::holds_alternative<ColorStep>(steps_.front())) {
    win::ReportUnexpectedModal("colour dialog");
    return ColorAnswer{};
  }
  ColorStep step = std::get<ColorStep>(std::move(steps_.front()));
  steps_.pop_front();
  return step(request);
}

}  // namespace commdlg
