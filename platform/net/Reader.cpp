/*
 * Keeps one process-wide reader, made as a CurlReader on first use when none is installed;
 * SetReader with null makes the next use build a fresh one.
 */
#include "platform/net/Reader.h"

#include "platform/net/CurlReader.h"

namespace net {

Reader::~Reader() = default;

namespace {
std::shared_ptr<Reader>& Installed() {
  static std::shared_ptr<Reader> r;
  return r;
}
}  // namespace

std::shared_ptr<Reader> CurrentReader() {
  auto& r = Installed();
  if (!r) r = std::make_shared<CurlReader>();
  return r;
}

Reader& GetReader() { return *CurrentReader(); }

void SetReader(std::shared_ptr<Reader> reader) { Installed() = std::move(reader); }

}  // namespace net
