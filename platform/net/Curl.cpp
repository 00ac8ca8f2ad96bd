#include "platform/net/Curl.h"

#include <dlfcn.h>

#include <cstdio>

namespace net {

namespace {

struct Loaded {
  CurlApi api;
  std::string error;  // empty when the library and all its functions were found
};

Loaded Load() {
  Loaded l;
  // The flavour of the headers this was built with.
  void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = ::dlerror();
    l.error = e ? e : "libcurl.so.4 cannot be loaded";
    return l;
  }
#define KV_CURL_LOOKUP(name)                                                          \
  l.api.name = reinterpret_cast<decltype(l.api.name)>(::dlsym(lib, "curl_" #name)); \
  if (!l.api.name && l.error.empty()) l.error = "libcurl.so.4 has no curl_" #name;
  KV_CURL_FUNCTIONS(KV_CURL_LOOKUP)
#undef KV_CURL_LOOKUP
  // Left loaded: the process keeps it to its end.
  return l;
}

}  // namespace

const CurlApi* LoadCurl(std::string* error) {
  static const Loaded loaded = [] {
    Loaded l = Load();
    if (!l.error.empty()) std::fprintf(stderr, "no transfers: %s\n", l.error.c_str());
    return l;
  }();
  if (!loaded.error.empty()) {
    if (error) *error = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace net
