// How the main program reaches the control libraries: it loads them by file
// name, places their controls by programmatic identifier through the class
// registry and calls them late-bound, ignoring every failure of a call.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/PropertyBag.h"
#include "platform/automation/Settings.h"
#include "platform/forms/Extender.h"

namespace zimview {

using win32::RECT;

inline constexpr const char* kKEVOR3DProgId = "KEVOR_3DZMX.KEVOR_3D";
inline constexpr const char* kKVPicMenueProgId = "KEVOR_3DZMX.KVPicMenue";
inline constexpr const char* kHooverButtonProgId = "KV_Buttons.HooverButton";

// Loads "libKEVOR_ZM.so" and "libkv_btns.so" from the program's folder
// (else by the loader's search) unless their classes are registered already.
void LoadControlLibraries();

// Places a control of the class in the host at a pixel rectangle; null when
// the class is unknown. A control placed hidden is never shown before its
// host shows it.
forms::ExtenderRef PlaceControl(forms::Container& host, std::string_view progId, const std::string& name,
                                const RECT& pixels, const automation::PropertyBag* bag = nullptr,
                                bool visible = true);

// Runs one statement of a handler; an automation error skips it without a
// message (the one carry-on policy of the system).
using automation::CarryOn;

// Late-bound calls on a placed control (by member name; dispatch identifiers
// where the caller has them). Each ignores a missing control and failures;
// CallMethod gives the result, empty then.
void PutProp(const forms::ExtenderRef& c, std::string_view name, automation::Variant value);
void PutPropId(const forms::ExtenderRef& c, automation::DispId id, automation::Variant value);
automation::Variant CallMethod(const forms::ExtenderRef& c, std::string_view name,
                               std::vector<automation::Variant> args = {});
void CallMethodId(const forms::ExtenderRef& c, automation::DispId id, std::vector<automation::Variant> args = {});

}  // namespace zimview
