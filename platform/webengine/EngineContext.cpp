#include "platform/webengine/EngineContext.h"

#include <chrono>
#include <map>
#include <mutex>

#include "platform/webengine/EngineReaper.h"
#include "platform/webengine/EngineView.h"
#include "platform/webengine/PageMemoryWatch.h"

namespace webengine {

namespace {

struct Cuts {
  std::mutex m;
  struct Cut {
    FetchEnd end;
    std::chrono::steady_clock::time_point at;
  };
  std::map<std::string, Cut> last;  // by address, the fetches cut lately
};

Cuts& C() {
  static Cuts* c = new Cuts;  // told from the proxy's threads until the end
  return *c;
}

PageMemoryWatch*& Watch() {
  static PageMemoryWatch* w = nullptr;
  return w;
}

FetchProxy*& Proxy() {
  static FetchProxy* p = nullptr;
  return p;
}

WebKitMemoryPressureSettings* Limits(unsigned mib) {
  WebKitMemoryPressureSettings* m = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(m, mib);
  // Caches are dropped from a third of the limit on, harder from a half;
  // a process past the whole limit is ended. Looked at twice a second, as a
  // page's script can allocate hundreds of MiB in a second.
  webkit_memory_pressure_settings_set_conservative_threshold(m, 0.33);
  webkit_memory_pressure_settings_set_strict_threshold(m, 0.5);
  webkit_memory_pressure_settings_set_kill_threshold(m, 1.0);
  webkit_memory_pressure_settings_set_poll_interval(m, 0.5);
  return m;
}

}  // namespace

WebKitWebContext* MakeEngineContext(std::string* why) {
  auto* proxy = new FetchProxy(FetchRules{});  // lives as long as the engine
  if (!proxy->port()) {
    delete proxy;
    if (why) *why = "the engine's proxy could not listen";
    return nullptr;
  }
  Proxy() = proxy;
  // Lives as long as the engine, watching its page processes; the reaper,
  // forked before the engine's first process, ends them with the program.
  Watch() = new PageMemoryWatch("WebKitWebProc", kPageMemoryMiB, new EngineReaper);
  proxy->OnEnd([](const std::string& target, FetchEnd end) {
    std::lock_guard<std::mutex> l(C().m);
    if (end == FetchEnd::TooLarge || end == FetchEnd::Overdue || end == FetchEnd::Stalled || end == FetchEnd::Broken ||
        end == FetchEnd::Busy || end == FetchEnd::HeadTooLarge) {
      if (C().last.size() > 256) C().last.clear();
      C().last[target] = {end, std::chrono::steady_clock::now()};
    } else {
      C().last.erase(target);
    }
  });

  WebKitMemoryPressureSettings* network = Limits(kNetworkMemoryMiB);
  webkit_website_data_manager_set_memory_pressure_settings(network);
  webkit_memory_pressure_settings_free(network);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  // No credentials in the address: the network library would send the
  // retried request to the proxy's own address. The engine asks for them on
  // the proxy's 407 (AnswerProxyAuthentication), then sends them with every
  // request.
  const std::string uri = "http://127.0.0.1:" + std::to_string(proxy->port());
  const char* const none[] = {nullptr};
  WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(uri.c_str(), none);
  webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
  webkit_network_proxy_settings_free(settings);
  WebKitMemoryPressureSettings* page = Limits(kPageMemoryMiB);
  auto* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings", page, nullptr));
  webkit_memory_pressure_settings_free(page);
  g_object_unref(data);
  return context;
}

FetchProxy* EngineProxy() { return Proxy(); }

unsigned PagesEndedForMemory() { return Watch() ? Watch()->Ended() : 0; }

namespace {

// The proxy's last cut of `url`, or of the tunnel it went through (under C().m).
const Cuts::Cut* LastCut(const std::string& url) {
  auto it = C().last.find(url);
  // An https address went through a tunnel, told by its host and port.
  if (it == C().last.end() && url.rfind("https://", 0) == 0) {
    const std::string authority = url.substr(8, url.find_first_of("/?#", 8) - 8);
    const bool hasPort = authority.find(':', authority.rfind(']') == std::string::npos ? 0 : authority.rfind(']')) !=
                         std::string::npos;
    it = C().last.find(hasPort ? authority : authority + ":443");
  }
  return it == C().last.end() ? nullptr : &it->second;
}

}  // namespace

std::string CutReason(const std::string& url) {
  if (Proxy() && !Proxy()->failure().empty()) return kCutGuardStopped;
  std::lock_guard<std::mutex> l(C().m);
  const Cuts::Cut* cut = LastCut(url);
  if (!cut) return {};
  switch (cut->end) {
    case FetchEnd::TooLarge: return kCutTooLarge;
    case FetchEnd::Overdue: return kCutOverdue;
    case FetchEnd::Stalled: return kCutTooSlow;
    case FetchEnd::Broken: return kCutBroken;
    case FetchEnd::Busy: return kCutGuardBusy;
    case FetchEnd::HeadTooLarge: return kCutHeadTooLarge;
    default: return {};
  }
}

bool RefusedByGuard(const std::string& url) {
  std::lock_guard<std::mutex> l(C().m);
  const Cuts::Cut* cut = LastCut(url);
  return cut && cut->end == FetchEnd::Busy && std::chrono::steady_clock::now() - cut->at < std::chrono::seconds(5);
}

bool AnswerProxyAuthentication(WebKitAuthenticationRequest* request) {
  const FetchProxy* proxy = Proxy();
  if (!request || !proxy || !webkit_authentication_request_is_for_proxy(request) ||
      webkit_authentication_request_get_port(request) != static_cast<guint>(proxy->port()))
    return false;
  const gchar* host = webkit_authentication_request_get_host(request);
  if (!host || std::string(host) != "127.0.0.1") return false;
  // Refused with the secret already (a server behind the proxy asking for
  // a proxy login): the caller refuses it, telling the person.
  if (webkit_authentication_request_is_retry(request)) return false;
  WebKitCredential* credential =
      webkit_credential_new(proxy->user().c_str(), proxy->secret().c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
  webkit_authentication_request_authenticate(request, credential);
  webkit_credential_free(credential);
  return true;
}

}  // namespace webengine
