#include "platform/net/Curl.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace net {

namespace {

constexpr const char* kLibrary = "libcurl.so.4";  // the flavour of the headers this was built with

struct Loaded {
  CurlApi api;
  std::string error;  // empty when the library and all its functions were found
};

Loaded Load(const std::string& file) {
  Loaded l;
  void* lib = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = ::dlerror();
    l.error = e ? e : file + " cannot be loaded";
    return l;
  }
#define KV_CURL_LOOKUP(name)                                                          \
  l.api.name = reinterpret_cast<decltype(l.api.name)>(::dlsym(lib, "curl_" #name)); \
  if (!l.api.name && l.error.empty()) l.error = file + " has no curl_" #name;
  KV_CURL_FUNCTIONS(KV_CURL_LOOKUP)
#undef KV_CURL_LOOKUP
  // Left loaded: the process keeps it to its end.
  return l;
}

// What a function of the missing library returns.
template <class R>
R Failure() {
  if constexpr (std::is_same_v<R, CURLcode>) return CURLE_FAILED_INIT;
  else if constexpr (std::is_same_v<R, CURLMcode>) return CURLM_OUT_OF_MEMORY;
  else if constexpr (std::is_same_v<R, CURLUcode>) return CURLUE_OUT_OF_MEMORY;
  else if constexpr (std::is_same_v<R, const char*>) return "libcurl is missing";
  else if constexpr (std::is_pointer_v<R>) return nullptr;
  else if constexpr (!std::is_void_v<R>) return R{};
}

template <class F>
struct Stub;
template <class R, class... A>
struct Stub<R (*)(A...)> {
  static R Call(A...) { return Failure<R>(); }
};
template <class R, class... A>
struct Stub<R (*)(A..., ...)> {
  static R Call(A..., ...) { return Failure<R>(); }
};

CurlApi Missing() {
  CurlApi api;
#define KV_CURL_STUB(name) api.name = &Stub<decltype(api.name)>::Call;
  KV_CURL_FUNCTIONS(KV_CURL_STUB)
#undef KV_CURL_STUB
  return api;
}

// The library as loaded, kept to the process's end: callers hold pointers
// into it (a test's reload keeps the earlier one too).
struct Library {
  std::mutex mutex;
  std::string file = kLibrary;
  std::atomic<const Loaded*> current{nullptr};
  std::vector<std::unique_ptr<Loaded>> all;
};

Library& TheLibrary() {
  static auto* library = new Library;
  return *library;
}

const Loaded& Current() {
  Library& library = TheLibrary();
  if (const Loaded* l = library.current.load(std::memory_order_acquire)) return *l;
  std::lock_guard lock(library.mutex);
  if (const Loaded* l = library.current.load(std::memory_order_relaxed)) return *l;
  auto& l = library.all.emplace_back(std::make_unique<Loaded>(Load(library.file)));
  if (!l->error.empty()) std::fprintf(stderr, "no transfers: %s\n", l->error.c_str());
  library.current.store(l.get(), std::memory_order_release);
  return *l;
}

}  // namespace

const CurlApi* LoadCurl(std::string* error) {
  const Loaded& loaded = Current();
  if (!loaded.error.empty()) {
    if (error) *error = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

const CurlApi& Curl() {
  static const CurlApi missing = Missing();
  const CurlApi* api = LoadCurl();
  return api ? *api : missing;
}

void ReloadCurlForTests(const std::string& file) {
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  library.file = file.empty() ? kLibrary : file;
  library.current.store(nullptr, std::memory_order_release);
}

}  // namespace net
