// The two write tests of the installer's start: may this user write to the
// system folder and to the machine-wide registry?
#pragma once

namespace pkstub {

// Writes "$check$.tmp" into the system folder and reads it back.
bool CanWriteSystemDir();
// Writes the value "CheckDate" under HKLM's installer key and reads it back.
bool CanWriteRegistry();

}  // namespace pkstub
