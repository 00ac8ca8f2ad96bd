// A reader that plays scripts instead of using the network, for tests of the
// code above the reader. Each target has a list of steps at fixed offsets
// from the start of its read, played by loop timers on the virtual clock; a
// target without a script never reports anything (a silent server). The
// request's size cap and deadline end a read as they would a real one.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/net/Reader.h"

namespace net {

struct ScriptStep {
  enum Kind { Progress, Complete, Fail, Answer };
  int atMs = 0;          // after the start of the read
  Kind kind = Progress;
  int64_t bytesMax = 0;  // size to announce
  std::string append;    // bytes that arrive with this step
  ReadOutcome failure = ReadOutcome::Failed;

  static ScriptStep progress(int atMs, int64_t bytesMax, std::string append) {
    return ScriptStep{atMs, Progress, bytesMax, std::move(append)};
  }
  static ScriptStep complete(int atMs, int64_t bytesMax, std::string append = {}) {
    return ScriptStep{atMs, Complete, bytesMax, std::move(append)};
  }
  static ScriptStep fail(int atMs, ReadOutcome why = ReadOutcome::Failed) {
    return ScriptStep{atMs, Fail, 0, {}, why};
  }
  // The server takes the connection (Answered) and reports nothing yet.
  static ScriptStep answer(int atMs) { return ScriptStep{atMs, Answer, 0, {}}; }
};

class ScriptedReader final : public Reader {
 public:
  ~ScriptedReader() override;

  void Script(const std::string& target, std::vector<ScriptStep> steps) { scripts_[target] = std::move(steps); }

  ReadId Start(const ReadRequest& request, ReadEvents events) override;
  void Cancel(ReadId id) override;
  size_t Running() const override { return reads_.size(); }
  bool Answered(ReadId id) const override {
    auto it = reads_.find(id);
    return it != reads_.end() && it->second.answered;
  }

  // Every request started, in order, and every id cancelled.
  const std::vector<ReadRequest>& started() const { return started_; }
  const std::vector<ReadId>& cancelled() const { return cancelled_; }

 private:
  struct Read {
    ReadEvents events;
    std::vector<ScriptStep> steps;
    std::vector<unsigned> timers;
    std::shared_ptr<ReadBuffer> data = std::make_shared<ReadBuffer>();
    int64_t maxBytes = 0;
    bool answered = false;  // a step was played
  };
  void Play(ReadId id, size_t step);
  void Stop(ReadId id);
  void End(ReadId id, ReadOutcome why, const char* message);

  std::map<std::string, std::vector<ScriptStep>> scripts_;
  std::map<ReadId, Read> reads_;
  std::vector<ReadRequest> started_;
  std::vector<ReadId> cancelled_;
  ReadId nextId_ = 1;
};

}  // namespace net
