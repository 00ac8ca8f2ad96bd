// The engine's web context as the program sets it up: fetches only through
// the program's proxy (its download rules), and memory limits for the
// engine's processes.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/webengine/FetchProxy.h"

namespace webengine {

// A page process is ended when it passes this many MiB resident (with the
// program and the network process, under 1 GiB); the network process is
// held to kNetworkMemoryMiB by the engine.
inline constexpr unsigned kPageMemoryMiB = 512;
inline constexpr unsigned kNetworkMemoryMiB = 256;

// Made once; null, with the reason, when the proxy cannot listen.
WebKitWebContext* MakeEngineContext(std::string* why);
// The proxy of that context (null before it is made).
FetchProxy* EngineProxy();
// Page processes ended for their memory so far.
unsigned PagesEndedForMemory();
// Answers a proxy's request for a login when it is the program's own proxy
// asking (407); false for any other.
bool AnswerProxyAuthentication(WebKitAuthenticationRequest* request);
// Why the proxy cut the last fetch of `url` ("" when it did not), in English.
std::string CutReason(const std::string& url);

}  // namespace webengine
