/*
 * Plays scripted reads. Start arms one loop timer per step, plus one for a positive deadline, and
 * each timer is bound to the read's id. Play appends a step's bytes to the read's shared buffer
 * and reports progress or completion, while End fails a read as TooLarge or Overdue. Every ending
 * goes through Stop, which kills the read's timers and erases its entry, so a timer that still
 * fires finds no read and does nothing.
 */
#include "platform/net/ScriptedReader.h"

#include <algorithm>

#include "platform/win/Timers.h"

namespace net {

ScriptedReader::~ScriptedReader() {
  // Ids are gathered first because Stop erases from reads_, which would invalidate the loop's
  // iterator.
  std::vector<ReadId> ids;
  for (const auto& [id, r] : reads_) ids.push_back(id);
  for (ReadId id : ids) Stop(id);
}

ReadId ScriptedReader::Start(const ReadRequest& request, ReadEvents events) {
  started_.push_back(request);
  const ReadId id = nextId_++;
  Read& r = reads_[id];
  r.events = std::move(events);
  if (request.spillBeside.ok()) r.data->spillBeside(request.spillBeside);
  auto it = scripts_.find(request.target);
  // A target without a script leaves steps empty and arms no step timers, so only Cancel or the
  // deadline can end the read.
  if (it != scripts_.end()) r.steps = it->second;
  for (size_t i = 0; i < r.steps.size(); ++i) {
    // Each step timer kills itself when it fires, so a step plays at most once.
    const unsigned timer = win::SetTimer(0, 0, static_cast<unsigned>(r.steps[i].atMs),
                                         [this, id, i](win32::HWND, win32::UINT, win32::UINT t, win32::DWORD) {
                                           win::KillTimer(0, t);
                                           Play(id, i);
                                         });
    r.timers.push_back(timer);
  }
  r.maxBytes = request.maxBytes;
  if (request.deadline > win::Duration::zero()) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(request.deadline).count();
    // Clamped to at least 1 ms, so a deadline under a millisecond, whose count is 0, still gets a
    // positive interval.
    r.timers.push_back(win::SetTimer(0, 0, static_cast<unsigned>(std::clamp<int64_t>(ms, 1, UINT32_MAX)),
                                     [this, id](win32::HWND, win32::UINT, win32::UINT t, win32::DWORD) {
                                       win::KillTimer(0, t);
                                       End(id, ReadOutcome::Overdue, "the read did not end within its deadline");
                                     }));
  }
  return id;
}

void ScriptedReader::Cancel(ReadId id) {
  // Ids that are not running are ignored and are not recorded in cancelled_.
  if (!reads_.count(id)) return;
  cancelled_.push_back(id);
  // Discarding drops the bytes for anyone still holding the buffer through an earlier ReadState.
  // Stop then removes the read, so no notification of it follows.
  reads_[id].data->discard();
  Stop(id);
}

void ScriptedReader::Stop(ReadId id) {
  auto it = reads_.find(id);
  if (it == reads_.end()) return;
  for (unsigned t : it->second.timers) win::KillTimer(0, t);
  reads_.erase(it);
}

void ScriptedReader::Play(ReadId id, size_t step) {
  auto it = reads_.find(id);
  if (it == reads_.end()) return;
  Read& r = it->second;
  // Copied, so that turning it into a Fail step below leaves the script unchanged.
  ScriptStep s = r.steps[step];
  r.answered = true;
  if (s.kind == ScriptStep::Answer) return;
  // Bytes beyond the accepted size, or that cannot be stored, end the read
  // as a real reader would.
  if (r.data->size() + static_cast<int64_t>(s.append.size()) > r.maxBytes ||
      (s.bytesMax > r.maxBytes && s.kind != ScriptStep::Fail))
    return End(id, ReadOutcome::TooLarge, "the body is larger than accepted");
  // With maxBytes 100 and 90 bytes held, a step bringing 20 more ends as TooLarge through the
  // check above. A failed append turns the step into a Fail, which ends the read with s.failure;
  // that is Failed for steps made by progress or complete.
  if (!r.data->append(reinterpret_cast<const uint8_t*>(s.append.data()), s.append.size())) s.kind = ScriptStep::Fail;
  ReadState st;
  st.id = id;
  st.bytesMax = s.bytesMax;
  st.bytesRead = r.data->size();
  st.data = r.data;
  if (s.kind == ScriptStep::Progress) {
    if (auto cb = r.events.progress) cb(st);
    return;
  }
  st.outcome = s.kind == ScriptStep::Complete ? ReadOutcome::Done : s.failure;
  // Sealed before the outcome is checked, so a Done buffer is whole and saveTo may move it out.
  r.data->seal();
  // A failed read reports a fresh empty buffer and zero bytes, and the played buffer is discarded
  // for anyone still holding it.
  if (!st.ok()) {
    r.data->discard();
    st.bytesRead = 0;
    st.data = std::make_shared<ReadBuffer>();
    st.message = "scripted failure";
  }
  // The callback is taken out before Stop erases the read and its events, and it runs last, so
  // nothing here touches the erased entry after the callback.
  auto complete = std::move(r.events.complete);
  Stop(id);
  if (complete) complete(st);
}

void ScriptedReader::End(ReadId id, ReadOutcome why, const char* message) {
  auto it = reads_.find(id);
  if (it == reads_.end()) return;
  ReadState st;
  st.id = id;
  st.outcome = why;
  st.message = message;
  // Reports neither bytes nor an announced size, like any failed read.
  it->second.data->discard();
  st.data = std::make_shared<ReadBuffer>();
  auto complete = std::move(it->second.events.complete);
  Stop(id);
  if (complete) complete(st);
}

}  // namespace net
