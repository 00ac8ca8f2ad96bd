/*
 * Keeps a process-wide registry of window classes in one map keyed by the ASCII-lowercased class
 * name, so every lookup ignores case. RegisterClass stores a shared record and turns the class
 * procedure into a procedure value once. FindClass and GetClassInfo look records up by name.
 * UnregisterClass erases a record only while its window count is zero.
 */
#include <map>

#include "platform/text/Strings.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace detail {

std::string FoldName(std::string_view name) { return text::AsciiLower(name); }

namespace {

std::map<std::string, std::shared_ptr<ClassRecord>>& Classes() {
  static std::map<std::string, std::shared_ptr<ClassRecord>>& classes = *new std::map<std::string, std::shared_ptr<ClassRecord>>;  // outlives the destructors run at exit
  return classes;
}

}  // namespace

std::shared_ptr<ClassRecord> FindClass(std::string_view name) {
  // The query is folded the same way as the stored keys, so "Button" and "BUTTON" reach the same
  // record.
  auto it = Classes().find(FoldName(name));
  return it == Classes().end() ? nullptr : it->second;
}

void ResetClasses() { Classes().clear(); }

}  // namespace detail

using namespace detail;

ATOM RegisterClass(const WNDCLASS& wc) {
  if (wc.lpszClassName.empty()) return 0;
  auto key = FoldName(wc.lpszClassName);
  // A name that differs only in case counts as already registered.
  if (Classes().count(key)) return 0;
  auto rec = std::make_shared<ClassRecord>();
  rec->wc = wc;
  // The value is made once here and shared by all windows of the class; a null procedure stays 0,
  // which CallWindowProc treats as DefWindowProc.
  rec->proc = wc.lpfnWndProc ? MakeWndProc(wc.lpfnWndProc) : 0;
  Classes()[key] = rec;
  // Atoms only need to be non-zero and distinct while registered.
  static ATOM next = 0xC000;
  // If the counter wraps below 0xC000, it restarts at 0xC000, so atoms never fall under it.
  if (++next < 0xC000) next = 0xC000;
  return next;
}

BOOL UnregisterClass(std::string_view className) {
  auto it = Classes().find(FoldName(className));
  if (it == Classes().end() || it->second->windows > 0) return FALSE;
  Classes().erase(it);
  return TRUE;
}

BOOL GetClassInfo(std::string_view className, WNDCLASS* out) {
  auto rec = FindClass(className);
  if (!rec) return FALSE;
  if (out) *out = rec->wc;
  return TRUE;
}

}  // namespace win
