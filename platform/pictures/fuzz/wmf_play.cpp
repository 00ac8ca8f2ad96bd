// Plays any metafile that parses into a small bitmap.
#include "FuzzLimits.h"
#include "platform/pictures/tests/Canvas.h"
#include "platform/pictures/MetafilePlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pictures::Metafile mf;
  if (pictures::Metafile::Parse({data, size}, mf, false) != pictures::Status::Ok) return 0;
  static fixtures::Canvas canvas(64, 64);
  pictures::PlayMetafileRecords(canvas.dc(), mf, pictures::kFuzzLimits);
  return 0;
}
