// Typed events of the framework's controls: handlers run in the order they
// were connected and may change arguments passed by reference.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace forms {

template <class... A>
class Event {
 public:
  using Handler = std::function<void(A...)>;

  int connect(Handler h) {
    handlers_.emplace_back(next_, std::move(h));
    return next_++;
  }
  void disconnect(int id) {
    std::erase_if(handlers_, [id](const auto& p) { return p.first == id; });
  }
  void clear() { handlers_.clear(); }
  bool connected() const { return !handlers_.empty(); }

  // A handler may connect, disconnect or destroy the source: run a copy.
  void operator()(A... a) const {
    auto copy = handlers_;
    for (auto& [id, h] : copy)
      if (h) h(a...);
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int next_ = 1;
};

}  // namespace forms
