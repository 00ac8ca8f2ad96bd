// The classes a page's <object> elements name: known to this process when
// their library is loaded, else found through the registered classes
// (HKEY_CLASSES_ROOT "<ProgID>\CLSID", "CLSID\{...}\InprocServer32"),
// whose library is then loaded so that it registers them.
#pragma once

#include <string>
#include <string_view>

namespace browser {

// The library registered for a class id or programmatic identifier; empty
// when the registry names none.
std::string RegisteredLibrary(std::string_view classId);
// True when the class can be created now, loading its library if need be.
bool EnsureClassLoaded(std::string_view classId);

}  // namespace browser
