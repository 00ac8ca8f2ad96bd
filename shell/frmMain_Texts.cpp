/*
 * Holds the main window's German and English texts in static tables, each built on first use, and
 * returns the text for the language asked for. Menu item lists are looked up by bar number, and
 * bar titles and tips, combo box entries and tips, category labels, navigation tips and window
 * button tips are looked up by their own numbers. A number outside a table gives an empty string
 * or list. Only the FILE menu's first item and the window title are finished at call time, with
 * the portal name and the version.
 */
#include "shell/frmMain_Texts.h"

#include <map>

#include "shell/modLanguage.h"

namespace zimview::Texts {

namespace {

// One text in both languages, German first; both pointers refer to string literals, so the tables
// hold no owned memory.
struct Pair {
  const char* de;
  const char* en;
};

// A function-local static, so the map is built once on the first call and shared after that. It is
// keyed by bar number, and bars 5 and 7 have no entry, so MenuItems returns nothing for them.
const std::map<int, std::vector<Pair>>& Items() {
  static const std::map<int, std::vector<Pair>> items = {
      {1,
       {{" - Projekt aus Onlinedatenbank", " - Project from Onlinedatabase "},
        {"Datei von Festplatte \xC3\xB6" "ffnen ", "Open File from Harddisk "},
        {"URL direkt \xC3\xB6" "ffnen ", "Open URL directly "},
        {"Als Bild speichern ", "Save as picture "},
        {"Projekt speichern ", "Save project "},
        {"Programm beenden ", "Quit "}}},
      {2,
       {{"Brennweite ", "Focal length "},
        {"Kamerastandorte anzeigen ", "Show camera positions "},
        {"R\xC3\xA4ume anzeigen ", "Show rooms "},
        {"Ansicht fotorealistisch rendern ", "Render view photorealistic "}}},
      {3,
       {{"Sonnenstand \xC3\xA4ndern ", "Change sunset "},
        {"Tageslichtst\xC3\xA4rke ", "Daylight intensity "},
        {"Stimmung (Ambiente) ", "Ambience "}}},
      {4,
       {{"Objektfarbe \xC3\xA4ndern ", "Change objectcolor "},
        {"Objekttransparenz ", "Change objecttransparency "},
        {"Textur \xC3\xA4ndern ", "Change texture "}}},
      {8,
       {{"Hilfe zum Programm ", "Help "},
        {"KEVOR-Homepage ", "ZQB-Homepage "},
        {"Sprache \xC3\xA4ndern", "Change Language"},
        {"Info \xC3\xBC" "ber... ", "About... "}}},
      {9, {{"Neue Texturen downloaden ", "Download new textures "}, {"Neue 3D-Objekte downloaden ", "Download new 3D-objects "}}},
  };
  return items;
}

}  // namespace

// Title and tip per bar in both languages; some tips are empty strings. Bar 6 and bars 10 and
// above have no entry.
const std::vector<BarText>& BarTexts() {
  static const std::vector<BarText> texts = {
      {1, "DATEI", "Men\xC3\xBC Dateifunktionen", "FILE", "Filefunctions"},
      {2, "ANSICHT", "Ansichtsoptionen, Kamerapositionen und Renderer", "VIEW",
       "Options for view, camerapositions and renderer"},
      {3, "LICHT", "Beleuchtung und Ambiente bearbeiten", "LIGHT", "Edit lightning and ambience"},
      {4, "MATERIAL", "Materialauswahl zum Ver\xC3\xA4ndern von Objekten", "MATERIAL", "Choose material to edit objects"},
      {5, "3D-OBJEKTE", "3D-Einrichtungsobjekte anzeigen und bearbeiten", "3D-OBJECTS", "Show and edit 3D-furnishings"},
      {7, "Noch kein Projekt geladen...", "", "No project loaded ...", ""},
      {8, "HILFE & INFO", "", "HELP & INFO", "Informations"},
      {9, "UPDATE", "Neue Texturen und 3D-Objekte downloaden", "UPDATE", "Download new 3D-objects and textures"},
  };
  return texts;
}

// Matches the keys of Items(), so every bar listed here gets a non-empty list from MenuItems.
const std::vector<int>& MenuBars() {
  static const std::vector<int> bars = {1, 2, 3, 4, 8, 9};
  return bars;
}

// An unknown bar gives an empty list. Bar 1's first text begins with " - ", so the portal name is
// put in front of it: with portalName "X" and english set, the item becomes "X - Project from
// Onlinedatabase ".
std::vector<std::string> MenuItems(int bar, bool english, const std::string& portalName) {
  std::vector<std::string> out;
  const auto it = Items().find(bar);
  if (it == Items().end()) return out;
  for (const auto& p : it->second) out.emplace_back(english ? p.en : p.de);
  if (bar == 1 && !out.empty()) out[0] = portalName + out[0];
  return out;
}

// Boxes 1 to 4; box 3 has the same entries in both languages, and any other box gets an empty
// list.
std::vector<std::string> ComboEntries(int box, bool english) {
  switch (box) {
    case 1:
      if (english) return {"Don't show 2D map", "Show 2D map for walkthrough", "Show 2D map for furnishing"};
      return {"2D-Karte nicht anzeigen", "2D-Karte f\xC3\xBCr Begehung", "2D-Karte f\xC3\xBCr M\xC3\xB6" "blierung"};
    case 2:
      if (english) return {"Automatic", "Minimal", "Normal", "Greater", "Maximal"};
      return {"Automatik", "Minimal", "Normal", "Gr\xC3\xB6\xC3\x9F" "er", "Maximal"};
    case 3: return {"Opaque", "Transparent"};
    case 4:
      if (english) return {"Normal walkthrough", "Topview (Overview)"};
      return {"Normale Objektbegehung", "Draufsichts-Modus (\xC3\x9C" "bersicht)"};
    default: return {};
  }
}

std::string ComboTip(int box, bool english) {
  switch (box) {
    case 1: return english ? "Activate/deactivate 2D-orientation map" : "2D-Orientierungskarte aktivieren/deaktivieren";
    case 2: return english ? "Choose step width" : "Schrittweite ausw\xC3\xA4hlen";
    case 3: return english ? "Choose mapview" : "Kartenansicht ausw\xC3\xA4hlen";
    case 4: return english ? "Choose type of view" : "Kartentyp ausw\xC3\xA4hlen";
    default: return {};
  }
}

// Index 0 is the entry for every category and 7 the map entry; anything outside 0..7 gives an
// empty string.
std::string CategoryLabel(int index, bool english) {
  static const Pair labels[] = {{"Alles", "All"},
                                {"Einfamilienh\xC3\xA4user", "Single-family houses"},
                                {"Reihenh\xC3\xA4user", "Multiple Dwelling"},
                                {"Mehrfamilienh\xC3\xA4user", "semi-detached h."},
                                {"Wohnungen", "Habitations"},
                                {"Doppelhaush\xC3\xA4lften", "Terrace house"},
                                {"H\xC3\xA4user mit Grundst\xC3\xBC" "ck", "Houses with plot"},
                                {"Karte zeigen", "Show map"}};
  if (index < 0 || index > 7) return {};
  return english ? labels[index].en : labels[index].de;
}

// Valid indexes are 0 to 6, and index 6 has the same text as index 0.
std::string NaviTip(int index, bool english) {
  static const Pair tips[] = {{"Seite zur\xC3\xBC" "ck", "Backward"},
                              {"Seite vorw\xC3\xA4rts", "Forward"},
                              {"Aktualisieren", "Refresh"},
                              {"Stop (Laden abbrechen)", "Stop (cancel loading)"},
                              {"Startseite", "To homepage (search selection)"},
                              {"Zur\xC3\xBC" "ck zur 3D-Ansicht", "Back to 3D-View"},
                              {"Seite zur\xC3\xBC" "ck", "Backward"}};
  if (index < 0 || index > 6) return {};
  return english ? tips[index].en : tips[index].de;
}

// Index 0 belongs to the minimise picture and 1 to the close picture, as Image1[0] and Image1[1]
// in the layout; other indexes give an empty string.
std::string WindowButtonTip(int index, bool english) {
  if (index == 0) return english ? "Go to Systemtray" : "Programm auf Symbolgr\xC3\xB6\xC3\x9F" "e verkleinern";
  if (index == 1) return english ? "Quit" : "Programmfenster schlie\xC3\x9F" "en";
  return {};
}

// The fixed title parts are separated by UTF-8 bullet characters, and the version text is added at
// the end on each call.
std::string TitleText() { return "ZQB \xE2\x80\xA2 3D-Zimmerix \xE2\x80\xA2 Version " + VersionText(); }

}  // namespace zimview::Texts
