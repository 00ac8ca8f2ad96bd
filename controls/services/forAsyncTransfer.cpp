/*
 * Keeps one lazily created form per process that owns the read control and forwards its events to
 * a transfer object. reader_ names the object whose read runs and is set by StartRead and cleared
 * by EndRead, and objAsyncTransfer is the fallback. Cancel, Answered and EndRead act only for the
 * current owner.
 */
#include "controls/services/forAsyncTransfer.h"

namespace kevor {

namespace {
std::shared_ptr<forAsyncTransfer>& Instance() {
  // A function-local static, so the form is created on the first Get rather than during static
  // initialisation.
  static std::shared_ptr<forAsyncTransfer> form;
  return form;
}
}  // namespace

std::shared_ptr<forAsyncTransfer> forAsyncTransfer::Get() {
  auto& f = Instance();
  if (!f) f = std::make_shared<forAsyncTransfer>();
  f->Load();  // nothing when loaded
  return f;
}

void forAsyncTransfer::Discard() {
  // Moving out first leaves Instance empty, so a Get during the unload builds a new form rather
  // than reusing this one.
  auto f = std::move(Instance());
  if (!f) return;
  f->reader_.reset();
  f->objAsyncTransfer.reset();
  if (f->IsLoaded()) f->Unload();
}

void forAsyncTransfer::Design() {
  SetCaption(kCaption);
  SetShowInTaskbar(false);
  SetBorderStyle(forms::vbBSNone);
  asfTransfer = std::make_shared<ctlAsyncTransfer>();
  asfTransferSite_ = forms::PlaceUserControl(*this, asfTransfer, "asfTransfer", 0, 0, 480, 480);
  // Each relay looks up Target when it fires, so events follow whichever object owns the read at
  // that moment.
  asfTransfer->Tick.connectForSourceLife([this] {
    if (auto* t = Target()) t->CheckTimeout();
  });
  asfTransfer->FileReadComplete.connectForSourceLife([this](const AsyncPropRef& p) {
    if (auto* t = Target()) t->NotifyComplete(p);
  });
  asfTransfer->FileReadProgress.connectForSourceLife([this](const AsyncPropRef& p) {
    if (auto* t = Target()) t->NotifyProgress(p);
  });
}

clsAsyncTransfer* forAsyncTransfer::Target() const {
  // With no read running, events go to the newest object that objAsyncTransfer holds.
  return reader_ ? reader_.get() : objAsyncTransfer.get();
}

void forAsyncTransfer::StartRead(clsAsyncTransfer& starter, const std::string& strPath,
                                 const net::ReadRequest& options) {
  auto self = std::static_pointer_cast<clsAsyncTransfer>(starter.shared_from_this());
  // A busy previous owner is marked Cancelled, so its DownloadFile loop returns -2 instead of
  // waiting for events that now go elsewhere.
  if (reader_ && reader_ != self && reader_->IsBusy()) reader_->NotifySuperseded();
  reader_ = self;
  if (asfTransfer) asfTransfer->DownloadFile(strPath, options);
}

void forAsyncTransfer::CancelRead(const clsAsyncTransfer& owner) {
  // With no owner recorded, the cancel goes through; only another object's read is left running.
  if (reader_ && reader_.get() != &owner) return;
  if (asfTransfer) asfTransfer->CancelTransfer();
}

bool forAsyncTransfer::Answered(const clsAsyncTransfer& owner) const {
  return reader_.get() == &owner && asfTransfer && asfTransfer->Answered();
}

void forAsyncTransfer::EndRead(const clsAsyncTransfer& owner) {
  if (reader_.get() == &owner) reader_.reset();
}

}  // namespace kevor
