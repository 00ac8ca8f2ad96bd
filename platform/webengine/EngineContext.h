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
// Why the proxy cut the last fetch of `url` ("" when it did not), in English:
// one of EngineView's kCut reasons or those below.
std::string CutReason(const std::string& url);
inline constexpr const char* kCutBroken = "the transfer broke off";
inline constexpr const char* kCutGuardStopped = "the program's network guard stopped";
inline constexpr const char* kCutGuardBusy = "the program's network guard is busy";
inline constexpr const char* kCutHeadTooLarge = "the server's answer head is too large";

// Whether the proxy itself refused `url` (or its tunnel) just now for want
// of a slot: an error answer the engine then reports is the proxy's, not
// the server's.
bool RefusedByGuard(const std::string& url);

// Answers the engine's request for credentials when it is a 407 of the
// program's own proxy, with the run's secret (kept for no longer than the
// request): true when answered, false for any other request.
bool AnswerProxyAuthentication(WebKitAuthenticationRequest* request);

}  // namespace webengine
