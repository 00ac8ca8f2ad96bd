/*
 * Tracks each running read under its case-folded property name and sends the reader's callbacks
 * back through a per-read token. The callbacks capture the token, not the name. A callback from a
 * read that was replaced or cancelled finds no token and is dropped.
 */
#include "platform/net/AsyncReads.h"

namespace net {

AsyncReads::~AsyncReads() {
  // Every read's events capture this, so each running read is cancelled here.
  for (auto& [key, r] : byName_) r.reader->Cancel(r.id);
}

bool AsyncReads::AsyncRead(const ReadRequest& request, int32_t asyncType, const std::string& propertyName) {
  // A read already under this name is cancelled first, which is how a busy name gets replaced.
  CancelAsyncRead(propertyName);
  // A start that fails still uses up a token but stores nothing.
  const uint64_t token = nextToken_++;
  Running r;
  r.reader = CurrentReader();
  r.name = propertyName;
  r.target = request.target;
  r.type = asyncType;
  ReadEvents events;
  events.progress = [this, token](const ReadState& s) { Deliver(token, s, false); };
  events.complete = [this, token](const ReadState& s) { Deliver(token, s, true); };
  r.id = r.reader->Start(request, std::move(events));
  if (!r.id) return false;
  const std::string key = automation::foldName(propertyName);
  byToken_[token] = key;
  byName_[key] = std::move(r);
  return true;
}

void AsyncReads::CancelAsyncRead(const std::string& propertyName) {
  auto it = byName_.find(automation::foldName(propertyName));
  if (it == byName_.end()) return;
  Running r = std::move(it->second);
  byName_.erase(it);
  // Dropping this name's token entries makes later callbacks from the cancelled read find nothing.
  std::erase_if(byToken_, [&](const auto& e) { return e.second == automation::foldName(propertyName); });
  r.reader->Cancel(r.id);
}

bool AsyncReads::IsReading(const std::string& propertyName) const {
  return byName_.count(automation::foldName(propertyName)) > 0;
}

bool AsyncReads::Answered(const std::string& propertyName) const {
  auto it = byName_.find(automation::foldName(propertyName));
  return it != byName_.end() && it->second.reader->Answered(it->second.id);
}

void AsyncReads::Deliver(uint64_t token, const ReadState& s, bool complete) {
  auto t = byToken_.find(token);
  if (t == byToken_.end()) return;
  auto it = byName_.find(t->second);
  if (it == byName_.end()) return;
  auto prop = std::make_shared<AsyncProperty>(it->second.name, it->second.target, it->second.type, s);
  // Both entries go before the handler runs, so the handler can start a new read under the same
  // name.
  if (complete) {
    byName_.erase(it);
    byToken_.erase(t);
  }
  // Copy the handler: it may replace itself or end this read.
  Handler h = complete ? onComplete : onProgress;
  if (h) h(prop);
}

}  // namespace net
