// The engine library's factory, the one name BrowserLoader looks up.
#include "platform/webengine/EngineBrowser.h"

extern "C" __attribute__((visibility("default"))) webengine::BrowserControl* kv_webengine_make_browser() {
  return new webengine::EngineBrowser();
}
