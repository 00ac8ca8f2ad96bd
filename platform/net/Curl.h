// libcurl's functions, from the library loaded on first use: a start that
// reads nothing from the network never maps it and the two dozen libraries
// it brings (TLS, Kerberos, LDAP, SSH ...).
#pragma once

#include <curl/curl.h>

#include <string>

namespace net {

#define KV_CURL_FUNCTIONS(X)                                                                                         \
  X(global_init) X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(easy_strerror) X(multi_init)        \
  X(multi_cleanup) X(multi_setopt) X(multi_add_handle) X(multi_remove_handle) X(multi_socket_action)               \
  X(multi_info_read) X(slist_append) X(slist_free_all) X(url) X(url_cleanup) X(url_set) X(url_get) X(free)

struct CurlApi {
#define KV_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
  KV_CURL_FUNCTIONS(KV_CURL_MEMBER)
#undef KV_CURL_MEMBER
};

// The library's functions, loaded once (any thread); null when it cannot be
// loaded, with the reason in *error.
const CurlApi* LoadCurl(std::string* error = nullptr);
// The functions; without the library, ones that fail as the library does
// when it has no memory (null handles, error codes), so that a caller that
// did not ask LoadCurl first fails instead of crashing.
const CurlApi& Curl();

// Tests: forgets the library loaded and loads `file` instead at the next
// call (empty: the usual one).
void ReloadCurlForTests(const std::string& file);

}  // namespace net
