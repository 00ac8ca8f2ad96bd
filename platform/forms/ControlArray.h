// Control arrays: elements of one kind under one name, told apart by Index.
// Load(i) creates an element at run time with the design of the lowest
// element (hidden, as the framework creates them); Unload(i) removes one,
// and its window goes only after any of its running events has returned.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/automation/Error.h"
#include "platform/forms/Container.h"

namespace forms {

template <class T>
class ControlArray {
 public:
  ControlArray() = default;
  ControlArray(Container& host, std::string name) : host_(&host), name_(std::move(name)) {}

  // Places an element made at design time.
  std::shared_ptr<T> Add(int index, std::shared_ptr<T> control) {
    if (!host_ || items_.count(index)) throw automation::Error(360, name_, "Object already loaded");
    host_->Add(control, name_, index);
    items_[index] = control;
    return control;
  }
  // Creates an element from the design of the lowest one.
  std::shared_ptr<T> Load(int index) {
    if (items_.empty()) throw automation::Error(340, name_, "Control array element does not exist");
    if (items_.count(index)) throw automation::Error(360, name_, "Object already loaded");
    auto created = makeLike(*items_.begin()->second);
    created->CopyDesign(*items_.begin()->second);
    created->SetVisible(false);
    return Add(index, created);
  }
  void Unload(int index) {
    auto it = items_.find(index);
    if (it == items_.end()) throw automation::Error(340, name_, "Control array element does not exist");
    auto keep = it->second;
    items_.erase(it);
    host_->Remove(*keep);
  }

  std::shared_ptr<T> operator[](int index) const {
    auto it = items_.find(index);
    if (it == items_.end()) throw automation::Error(340, name_, "Control array element does not exist");
    return it->second;
  }
  bool Exists(int index) const { return items_.count(index) > 0; }
  size_t Count() const { return items_.size(); }
  int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
  int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
  const std::map<int, std::shared_ptr<T>>& Items() const { return items_; }
  // Forgets every element (the host's unload destroys them).
  void Reset() { items_.clear(); }

 private:
  static std::shared_ptr<T> makeLike(const T& proto) {
    if constexpr (requires { T::MakeLike(proto); }) return T::MakeLike(proto);
    else return std::make_shared<T>();
  }

  Container* host_ = nullptr;
  std::string name_;
  std::map<int, std::shared_ptr<T>> items_;
};

}  // namespace forms
