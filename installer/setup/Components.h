// What the installer does with the platform: writing its two auxiliary
// files (the setup kit and the zlib control), registering installed
// libraries and programs, and creating shortcuts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pkstub {

inline constexpr const char* kSetupKitFile = "sfx32.dll";
inline constexpr const char* kZlibControlFile = "czip.ocx";
// The catalogue's data root, which the programs read from the system folder.
inline constexpr const char* kDataRootFile = "kv_tom32.ini";
// What the installed programs write for themselves: their settings key (in
// HKEY_CURRENT_USER), the language file beside them, and folders on their
// drive (removed by the uninstaller when empty).
inline constexpr const char* kProgramSettingsKey = "Software\\KEVOR\\3D Zimmerix";
inline constexpr const char* kLanguageFile = "lang.ini";
inline constexpr const char* kProgramFolders[] = {"C:\\work"};
// The browser's Internet zone (in HKEY_CURRENT_USER) whose settings the
// finish page offers to change, and the sub-key of the setup's key that
// keeps each value the offer changed as it was before (REG_NONE: there was
// none), for the uninstaller to put back.
inline constexpr const char* kInternetZoneKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\3";
inline constexpr const char* kZoneOfferRecord = "ZoneOffer";

// `name` in the system folder.
std::string SystemHelperFile(const char* name);

// The bytes the installer carries: the setup kit's library, the zlib
// control's library and the run-time library (empty when none is carried).
struct HelperResources {
  std::span<const uint8_t> setupKit;
  std::span<const uint8_t> zlibControl;
  std::span<const uint8_t> runtimeLibrary;
};
void SetHelperResources(HelperResources resources);
const HelperResources& GetHelperResources();

// Writes the setup kit into the system folder when it is missing or empty,
// and the zlib control when it is missing or empty, registering it then.
void ExtractHelperFiles();
// Records (State().Installed) each helper file that is the carried one, or
// the one an earlier install of this setup recorded: the uninstaller
// removes only those.
void RecordHelperFiles();

// Registration statuses the engine words.
enum RegisterStatus : int16_t {
  kRegisterOk = 0,
  kRegisterUnreachable = 2,
  kRegisterEntryPoint = 4,
  kRegisterRegistry = 5,
};

// Registers one installed file by its extension: ".OCX" and ".DLL" through
// the setup kit's DLLSelfRegister, ".TLB" through RegisterTLB, ".EXE" by
// starting it with the argument "/REGSERVER" and letting window events run
// for 3 seconds. Other files: success. A setup kit that cannot be bound
// gives kRegisterUnreachable.
int16_t RegisterComponent(std::string_view path);

// Kinds of CreateLinkFile.
enum LinkKind : int32_t { kLinkGroup = 0, kLinkDesktop = 1, kLinkQuickLaunch = 2 };

// Every character of a shortcut or group name that is not a letter A-Z, a
// digit, a blank, "-", "_", "$", "&", "Ä", "Ö", "Ü", "ß", "©" or "®" (tested
// in upper case) becomes a blank.
std::string CleanLinkName(std::string_view name);

// Creates a shortcut (a desktop entry) to a program, or an Internet link for
// web targets: kind 0 in the program group (a folder of the user's menu,
// named by ProgmanGroup, which is cleaned in place), 1 on the desktop. The
// desktop has no Quick Launch bar: kind 2 creates nothing. False for an
// empty target, a group folder that cannot be made, or a user without a
// desktop folder (XDG user dirs), which is not made.
bool CreateLinkFile(std::string_view target, std::string_view name, int32_t kind, std::string_view description,
                    std::string_view workingDir, std::string_view arguments);

// The file CreateLinkFile writes for a name and kind (after cleaning).
std::string LinkFilePath(std::string_view name, int32_t kind);

}  // namespace pkstub
