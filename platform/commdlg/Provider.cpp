/*
 * Keeps one process-wide provider slot in a function-local static. When the slot is empty, a
 * static own-dialogs object answers instead.
 */
#include "platform/commdlg/Provider.h"

#include "platform/commdlg/OwnDialogs.h"

namespace commdlg {

namespace {

std::shared_ptr<DialogProvider>& Installed() {
  static std::shared_ptr<DialogProvider> p;
  return p;
}

}  // namespace

DialogProvider::~DialogProvider() = default;

std::shared_ptr<DialogProvider> SetDialogProvider(std::shared_ptr<DialogProvider> provider) {
  // Moving out of the slot first lets the old provider come back to the caller while the new one
  // takes its place.
  auto old = std::move(Installed());
  Installed() = std::move(provider);
  return old;
}

DialogProvider& CurrentDialogProvider() {
  static OwnDialogs own;
  return Installed() ? *Installed() : own;
}

}  // namespace commdlg
