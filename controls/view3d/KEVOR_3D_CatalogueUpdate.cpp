// UpdateTextures and UpdateObjects: the catalogue update from the content
// server (CatalogueUpdate.cpp) with the control's status bar, download
// display and report.
#include <algorithm>
#include <chrono>

#include "controls/project/CatalogueUpdate.h"
#include "controls/project/CataloguePaths.h"
#include "controls/services/DownloadLimits.h"
#include "controls/services/Mod_Global.h"
#include "controls/services/Mod_Global_Boxes.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/forms/MousePointer.h"
#include "platform/fs/Files.h"
#include "platform/win/MessageLoop.h"

namespace kevor {

using automation::Variant;
using widgets::Try;

namespace {

// Language code 1 selects the English texts; any other code gives German.
bool English() { return Mod_Global::LanguageCode == 1; }

// The texts in which the two updates differ.
struct TreeTexts {
  // Appended to ContentServerBase to reach the server listing, and the value UpdateCatalogue
  // compares its argument with to pick these texts.
  const char* tree;  // on the server and below the data root
  // Added below the database path to give the local folder the update fills.
  const char* folder;
  const char* startEn;
  const char* startDe;
  const char* notOnlineEn;
  const char* noDataEn;
  const char* noDataTitleEn;
  const char* noDataDe;
  const char* introEn;
  const char* introDe;
  const char* newDe;
  const char* updatedDe;
};

const TreeTexts kTextures{
    "/textures", "TEXTURES",
    "Searching new content:\r\nZQB-Texturedatabase",
    "\u00dcberpr\u00fcfe neue Inhalte:\r\nZQB-Texturdatenbank",
    "Either you are not online, or the wanted database isn't available at this time.",
    "On the ZQB-Server actually no texture database is available! Please contact the ZQB-Hotline.",
    "No Data",
    "Auf dem ZQB-Server ist derzeit keine Texturdatenbank verf\u00fcgbar! Bitte kontaktieren Sie die ZQB-Hotline.",
    "The automatich texturematching with the ZQB-Server complete:",
    "Der automatische Texturabgleich mit dem ZQB-Server hat folgendes ergeben:",
    "Neu hinzugef\u00fcgte:     ",
    "Erg\u00e4nzte Texturen:    ",
};

const TreeTexts kObjects{
    "/objects", "OBJECTS",
    "Checking new content:\r\nZQB 3D-Objectdatabase",
    "\u00dcberpr\u00fcfe neue Inhalte:\r\nZQB 3D-Objektdatenbank",
    "Either you are not online or the wanted database isn't available at this time.",
    "3D-Objectdatabase not available at this time! Please contact the ZQB-Hotline.",
    "No data",
    "Auf dem ZQB-Server ist derzeit keine  3D-Objektdatenbank verf\u00fcgbar! Bitte kontaktieren Sie die "
    "ZQB-Hotline.",
    "The automatich objectmatching with the ZQB-Server complete:",
    "Der automatische 3D-Objektabgleich mit dem ZQB-Server hat folgendes ergeben:",
    "Neu hinzugef\u00fcgte:       ",
    "Erg\u00e4nzte 3D-Objekte:   ",
};

// The counts under an introduction: the update's own, or why it stopped.
std::string Report(const std::string& intro, const TreeTexts& t, const CatalogueUpdateCounts& c) {
  // Each count becomes a label, a tab and the number, ending in CRLF so the message box shows one
  // count per line.
  auto line = [](const std::string& label, int32_t n) { return label + "\t" + std::to_string(n) + "\r\n"; };
  const bool en = English();
  // The number already present is derived as folders minus new folders: 40 folders with 5 new
  // gives 35. The texture and object reports differ only in the German labels for new and updated.
  return intro + "\r\n\r\n" +
         line(en ? "Overall directories: " : "Verzeichnisse gesamt: ", c.folders) +
         line(en ? "Already exists:      " : "Bereits vorhandene:   ", c.folders - c.newFolders) +
         line(en ? "New added:           " : t.newDe, c.newFolders) +
         line(en ? "Updated:             " : t.updatedDe, c.updated) +
         line(en ? "Errors:              " : "Fehler beim Download: ", c.errors);
}

// Downloads through the control's download child; status in its status bar.
class ControlIO final : public CatalogueUpdateIO {
 public:
  // Holds the download child, the status bar, the listing page file and the staging folder. The
  // stop is kept by reference, so the DownloadStop must outlive this object, as it does in
  // UpdateCatalogue, where it is declared first in the same block.
  ControlIO(forms::ExtenderRef http, forms::ExtenderRef stateBar, std::string pageFile, std::string staging,
            const DownloadStop& stop)
      : http_(std::move(http)), bar_(std::move(stateBar)), pageFile_(std::move(pageFile)), staging_(std::move(staging)),
        stop_(stop) {}

  CatalogueFetchResult Fetch(const std::string& url, const winfs::Beneath& target, int64_t minBytes, int64_t maxBytes,
                             const CatalogueTakeOver& takeOver) override {
    CatalogueFetchResult got;
    // If the fetch throws inside Try, got stays default-constructed and that is what the update
    // sees.
    Try([&] { got = FetchCatalogueFile(*http_, url, target, staging_, minBytes, maxBytes, takeOver); });
    // After every fetch, successful or not, the download child's LocalFileName is set back to the
    // listing page file.
    Try([&] { http_->put("LocalFileName", Variant(pageFile_)); });
    return got;
  }
  bool Stopped() const override { return stop_.stopped(); }
  void ReadingFolder(const std::string& folderName) override {
    Caption((English() ? "Reading directory:" : "Lese Verzeichnis:") + std::string("\r\n") + folderName);
    // Lets the status bar repaint and pending messages run between folders.
    win::DoEvents();
  }
  void LoadingThumbnail(const std::string& folderName, const std::string& fileName) override {
    Caption((English() ? "Editing:   " : "Bearbeite:   ") + folderName + "\r\n" +
            (English() ? "Loading: " : "Nachladen: ") + fileName);
  }

 private:
  void Caption(const std::string& text) {
    Try([&] { bar_->put("Caption", Variant(text)); });
  }
  forms::ExtenderRef http_, bar_;
  std::string pageFile_, staging_;
  const DownloadStop& stop_;
};

// The tree's listing could not be had: not online, unless the control
// named another cause.
std::string NotOnlineText(const TreeTexts& t, DownloadFailure failure) {
  // The listed failures are named by the download control and get its own text. Any other value,
  // including a plain failed listing, gets the generic not-online message of the tree.
  switch (failure) {
    case DownloadFailure::TooLarge:
    case DownloadFailure::Stalled:
    case DownloadFailure::Overdue:
    case DownloadFailure::Incomplete:
    case DownloadFailure::RedirectLoop:
    case DownloadFailure::NoAnswer:
    case DownloadFailure::Cancelled:
      return DownloadControl::FailureText(failure, English());
    default:
      return English() ? t.notOnlineEn
                       : "Entweder sind Sie nicht online, oder die gew\u00fcnschte Datenbank ist derzeit "
                         "nicht verf\u00fcgbar.";
  }
}

}  // namespace

// Runs the update for the texture tree. The result is always false; the outcome reaches the person
// only through a message box.
bool KEVOR_3D::UpdateTextures() {
  UpdateCatalogue(kTextures.tree);
  return false;
}

bool KEVOR_3D::UpdateObjects() {
  UpdateCatalogue(kObjects.tree);
  return false;
}

void KEVOR_3D::UpdateCatalogue(const std::string& tree) {
  // Compares the string with the texture path; any other tree selects the object texts.
  const TreeTexts& t = tree == kTextures.tree ? kTextures : kObjects;
  const bool en = English();
  // Without a usable work folder the update returns before the pointer or status bar change.
  if (UsableWorkFolder().empty()) return;  // the listing pages and downloads go there
  const std::string pageFile = work_.File("cache.ht$");
  Try([] { forms::SetScreenMousePointer(forms::vbHourglass); });
  // Removing the page file first keeps a listing from an earlier run out of this one; it is
  // removed again once the update ends.
  winfs::Kill(pageFile);
  Try([&] {
    StateBar->put("Caption", Variant(en ? t.startEn : t.startDe));
    StateBar->SetVisible(true);
    StateBar->call("ZOrder");
    HTTP->SetVisible(true);
    HTTP->call("ZOrder");
    HTTP->put("TimeOut", Variant(20));
    HTTP->call("CacheDeleteFiles");
  });

  const std::string localRoot = Mod_Global::AddBackslash(Mod_Global::GetDatabasePath()) + t.folder;
  const CatalogueUpdateCaps caps = GetCatalogueUpdateCaps();
  CatalogueUpdateCounts counts;
  CatalogueUpdateResult result = CatalogueUpdateResult::NotOnline;
  DownloadStop::Why stopped = DownloadStop::Why::None;
  // Without a download child nothing is fetched, and the result stays NotOnline.
  if (HTTP) {
    // Escape stops the update, and so does its time limit; what is complete stays.
    DownloadStop stop(hWnd(), *HTTP, std::chrono::seconds(std::max(caps.seconds, 1)));
    ControlIO io(HTTP, StateBar, pageFile, work_.Path(), stop);
    // Fetches the tree's listing and files from ContentServerBase plus the tree path into the
    // database folder, filling counts as it goes.
    result = UpdateCatalogueTree(io, ContentServerBase() + t.tree, localRoot, pageFile, caps, counts);
    stopped = stop.why();
  }
  winfs::Kill(pageFile);

  Try([] { forms::SetScreenMousePointer(forms::vbDefault); });
  Try([&] {
    HTTP->SetVisible(false);
    StateBar->SetVisible(false);
  });
  win::DoEvents();
  // Each result ends in one message box: NotOnline and NoDatabase give their texts, while Done and
  // Stopped give the counts report.
  switch (result) {
    case CatalogueUpdateResult::NotOnline:
      Mod_Global::ShowMessageBox(NotOnlineText(t, counts.failure), 48,
                                 en ? "Update not possible" : "Update derzeit nicht m\u00f6glich");
      break;
    case CatalogueUpdateResult::NoDatabase:
      Mod_Global::ShowMessageBox(en ? t.noDataEn : t.noDataDe, 48, en ? t.noDataTitleEn : "Keine Daten gefunden");
      break;
    case CatalogueUpdateResult::Done:
      Mod_Global::ShowMessageBox(Report(en ? t.introEn : t.introDe, t, counts), 64, en ? "Datamatching" : "Datenabgleich");
      break;
    case CatalogueUpdateResult::Stopped: {
      // Only a stop by the time limit is reported as such; every other reason, None included, is
      // told as the person's own stop.
      const bool person = stopped != DownloadStop::Why::Limit;
      const std::string intro =
          person ? (en ? "You stopped the update. What was complete is kept:"
                       : "Sie haben den Abgleich abgebrochen. Was vollst\u00e4ndig geladen war, bleibt erhalten:")
                 : (en ? "The update took too long and was stopped. What was complete is kept:"
                       : "Der Abgleich dauerte zu lange und wurde beendet. Was vollst\u00e4ndig geladen war, bleibt "
                         "erhalten:");
      Mod_Global::ShowMessageBox(Report(intro, t, counts), 48, en ? "Update stopped" : "Abgleich abgebrochen");
      break;
    }
  }
}

}  // namespace kevor
