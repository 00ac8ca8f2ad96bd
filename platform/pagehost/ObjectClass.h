// The classes a page's <object> elements name: known to this process when
// their library is loaded, else found through the registered classes
// (HKEY_CLASSES_ROOT "<ProgID>\CLSID", "CLSID\{...}\InprocServer32"),
// whose library is then loaded so that it registers them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pagehost {

// The controls one page may place; further objects show their fallback content.
constexpr size_t kMaxPageControls = 8;

// An <object>'s classid attribute as the class registry names classes:
// "clsid:XXXXXXXX-..." as "{XXXXXXXX-...}", any other text trimmed.
std::string ClassIdOf(std::string_view attribute);

// The library registered for a class id or programmatic identifier; empty
// when the registry names none.
std::string RegisteredLibrary(std::string_view classId);
// True when the class can be created now, loading its library if need be.
bool EnsureClassLoaded(std::string_view classId);

// Whether a page may place the class: only the system's controls made for
// pages (the web-page installer control, by class id or programmatic
// identifier, and the HTTP download control), without regard to case. Any
// other class is refused before its library is looked for; its element
// shows the page's fallback content.
bool PagePlaceable(std::string_view classId);
// Hosts and tests may name the classes instead; an empty list restores the
// system's.
void SetPageClasses(std::vector<std::string> classes);

}  // namespace pagehost
