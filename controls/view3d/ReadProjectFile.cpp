// Reading a project into the control: the file read apart from the shown
// scene, then the scene built from it and centred (ProjectScene.cpp), the
// viewpoint and room lists, the first floor, the floor menu and the
// furnishing with its downloads.
#include <algorithm>
#include <optional>

#include "controls/project/CatalogueFetch.h"
#include "controls/project/CataloguePaths.h"
#include "controls/project/WorldObject.h"
#include "controls/services/DownloadLimits.h"
#include "controls/services/Mod_Global.h"
#include "controls/services/Mod_Global_Boxes.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/view3d/ProjectScene.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Screen.h"
#include "platform/text/Format.h"
#include "platform/text/Strings.h"
#include "platform/win/Clipboard.h"
#include "platform/win/MessageLoop.h"

namespace kevor {

using automation::Variant;
using widgets::Try;

namespace {

// LanguageCode 1 picks the English texts; every other code gets the German ones.
bool English() { return Mod_Global::LanguageCode == 1; }

// Only kErrMissing and kErrShort have texts of their own; any other code, kErrNoMesh included,
// gets the text about no usable 3D information.
std::string ReadErrorText(int32_t code) {
  switch (code) {
    case project::kErrMissing:
      return English() ? "This file is corrupted or no longer available!"
                       : "Diese Datei ist besch\u00e4digt oder nicht mehr vorhanden!";
    case project::kErrShort:
      return English() ? "This file is corrupted or invalid and couldn't be loaded!"
                       : "Diese Datei ist besch\u00e4digt oder ung\u00fcltig und kann deshalb nicht eingelesen werden!";
    default:
      return English() ? "This file contains no 3D-informations which can be used or the file got corrupted!"
                       : "Diese Datei enth\u00e4lt keine verwertbaren 3D-Informationen oder sie wurde besch\u00e4digt!";
  }
}

std::string KBytes(double bytes) { return text::Format(bytes / 1024, "0.00"); }

// The largest object file a fetch takes.
const int64_t kLargestObject = LargestCatalogueFile("x.DMO");

// The working folder; empty, with the refusal as the read error, when it is
// not a private folder.
std::string UsableForReading(view3d::WorkFolder& work, int32_t& errCode, std::string& errText) {
  // Path() makes the folder on first use and again after removal. On success errCode and errText
  // are left as the caller set them; on refusal the error is kErrMissing, but with the refusal
  // text rather than a read error text.
  std::string folder = work.Path();
  if (folder.empty()) {
    errCode = project::kErrMissing;
    errText = KEVOR_3D::WorkFolderRefusedText();
  }
  return folder;
}


}  // namespace

// The first half of a load: ReadProject fills `read` while the shown scene stays as it is. False
// carries errCode and errText.
bool KEVOR_3D::ReadProjectFile(const std::string& path, project::ProjectFileRead& read, int32_t& errCode,
                               std::string& errText) {
  Mod_Global::SetZipControl(CZIP);
  // ReadProject itself never gets the folder (options.workFolder stays empty here), so this check
  // exists to fail before the furnishing question is asked.
  if (UsableForReading(work_, errCode, errText).empty()) return false;
  project::ReadOptions options;
  // The mouse pointer goes back to default so the box is not shown under an hourglass. A count of
  // 0 or less drops the number: count 3 gives "contains 3 3D-furnishes", count 0 gives "contains
  // 3D-furnishes". Only a yes answer returns true.
  options.acceptFurnishing = [](int32_t count) {
    Try([] { forms::SetScreenMousePointer(forms::vbDefault); });
    const std::string n = count > 0 ? std::to_string(count) + " " : std::string();
    const Variant answer =
        English()
            ? Mod_Global::ShowMessageBox("This sketch already contains " + n +
                                             "3D-furnishes, which you can download now.\r\n\r\n"
                                             "Do you want to load the furnitures and download missing furnishes?",
                                         36, "Load furnish")
            : Mod_Global::ShowMessageBox(
                  "Dieser Entwurf enth\u00e4lt bereits insgesamt " + n +
                      "3D-Ausstattungsobjekte, die Sie jetzt \u00fcbernehmen k\u00f6nnen.\r\n\r\n"
                      "M\u00f6chten Sie diesen Ausstattungs-Entwurf komplett laden und gegebenfalls fehlende "
                      "3D-Einrichtungsgegenst\u00e4nde online erg\u00e4nzen?",
                  36, "Komplette Ausstattung laden");
    return Mod_Global::AnsweredYes(answer);
  };
  // Any nonzero code ends the load here with the matching text, and nothing of the record has been
  // changed.
  if (const int32_t e = project::ReadProject(path, options, read)) {
    errCode = e;
    errText = ReadErrorText(e);
    return false;
  }
  return true;
}

// The second half: `read` is moved into BuildScene, which frees the body. The centring runs before
// the lists so the viewpoints get their second move after the first. Furnishing is placed only
// when the file announced groups. Dirty is cleared only after all of this, and the event reports
// PanoramaProject.
bool KEVOR_3D::BuildProject(project::ProjectFileRead&& read, int32_t& errCode, std::string& errText) {
  project::ReadOptions options;
  // The folder is asked for again because it may have been removed since the read; Path() makes it
  // anew.
  options.workFolder = UsableForReading(work_, errCode, errText);
  if (options.workFolder.empty()) return false;
  project::ReadState state;
  if (const int32_t e = project::BuildScene(*this, std::move(read), options, state)) {
    errCode = e;
    errText = ReadErrorText(e);
    return false;
  }
  project::CentreModel(*this, state);
  FillProjectLists();
  if (FurnishingGroupCount > 0) PlaceFurnishing();
  Dirty = false;
  raiseEvent(View3DIds::evOnEnableMoveMode, {Variant::boolean(PanoramaProject)});
  return true;
}

// The loops take the smaller of each count and the records held, so a count larger than the stored
// list never indexes past it.
void KEVOR_3D::FillProjectLists() {
  // Viewpoints, centred by their second move.
  Try([&] { KameraList->call("Clear"); });
  // The second viewpoint move happens before the captions are built, so the list shows the final
  // positions.
  project::CentreViewpoints(*this);
  for (int32_t j = 1; j <= std::min(CameraPositionCount, CameraPositions.Size()); ++j) {
    const std::string caption = project::ViewpointText(CameraPositions[j], j);
    Try([&] { KameraList->call("Add", {Variant(caption)}); });
  }
  Try([&] { KameraList->call("Redraw"); });

  // Extents of ModelBox along each axis, kept for later use.
  ModelSizeX = ModelBox.max.x - ModelBox.min.x;
  ModelSizeZ = ModelBox.max.z - ModelBox.min.z;
  ModelSizeY = ModelBox.max.y - ModelBox.min.y;

  // The floor of the last viewpoint, else the first floor.
  const int32_t floors = std::min(FloorCount, Floors.Size());
  // A viewpoint's Y matches a floor when it lies within 0.02 of LevelPoint[1] + 16. For example, a
  // level of 100 matches Y from 115.98 to 116.02. The first matching floor is chosen, and Has()
  // guards a count beyond the stored viewpoints.
  if (CameraPositionCount > 0 && CameraPositions.Has(CameraPositionCount)) {
    const float y = CameraPositions[CameraPositionCount].Y;
    for (int32_t j = 1; j <= floors; ++j) {
      if (std::abs(Floors[j].LevelPoint[1] + 16 - y) < 0.02f) {
        PrivateChangeEtage(j);
        break;
      }
    }
  }
  // If no viewpoint matched a floor, CurrentFloor is still 0 and floor 1 is taken.
  if (FloorCount > 0 && CurrentFloor == 0) PrivateChangeEtage(1);

  // Floor menu and room list.
  for (int32_t j = 1; j <= floors; ++j) {
    const FloorRecord& floor = Floors[j];
    // Floor 1 reuses the existing first menu item, which may be null and is then skipped. Each
    // later floor gets a new item in MainEtage, connected with its index j.
    forms::Menu* item = M_Etage(1);
    if (j > 1) {
      item = &MainEtage.Add(floor.Name);
      ConnectFloorItem(j);
    }
    if (item) {
      item->SetVisible(true);
      item->SetCaption(floor.Name);
    }
    // Floors with a nonzero Key2 get other colours and deeper indents: a heading indent of 8
    // instead of 0, and room indents of 16 instead of 8.
    const bool sub = floor.Key2 != 0;
    int32_t n = 0;
    for (int32_t k = 1; k <= std::min(RoomCount, Rooms.Size()); ++k) {
      const RoomRecord& room = Rooms[k];
      // A room belongs to a floor only when both keys match. n counts rooms within this floor, so
      // numbering restarts at 1 on each floor.
      if (room.Key1 != floor.Key1 || room.Key2 != floor.Key2) continue;
      // The floor heading is added just before its first room, so a floor without rooms gets no
      // heading. The heading carries 0 as data, while each room carries its index k.
      if (++n == 1) {
        Try([&] {
          RaumList->call("Add", {Variant(floor.Name), Variant(0), Variant::boolean(true),
                                 Variant(sub ? 16777215 : 0), Variant(sub ? 11575456 : 14729408),
                                 Variant(static_cast<int16_t>(sub ? 8 : 0))});
        });
      }
      const std::string caption = project::RoomText(room, n);
      Try([&] {
        RaumList->call("Add", {Variant(caption), Variant(k), Variant::boolean(false), Variant(16777215), Variant(0),
                               Variant(static_cast<int16_t>(sub ? 16 : 8))});
      });
    }
  }
  Try([&] { RaumList->call("Refresh"); });
}

// Two passes over the groups. The first counts the missing files and their bytes, so the download
// question is asked once. The second fetches and places. The texture counter starts at 0 for every
// load.
void KEVOR_3D::PlaceFurnishing() {
  ObjectTextureCounter = 0;
  const int32_t groups = std::min(FurnishingGroupCount, FurnishingGroups.Size());
  Try([&] {
    StateBar->put("Caption", Variant((English() ? "Loading:\r\n" : "Lade 3D-Ausstattung:\r\n") +
                                     std::to_string(FurnishingGroupCount) +
                                     (English() ? " Object(s)" : " Objekt(e)")));
  });

  // The files named for display, and as reached beneath the catalogue root
  // (no link followed) for reading and fetching.
  std::vector<std::string> files(static_cast<size_t>(std::max(groups, 0)));
  std::vector<winfs::Beneath> beneath(files.size());
  int32_t missing = 0;
  double missingBytes = 0;
  for (int32_t g = 1; g <= groups; ++g) {
    // The Windows-style name is used for display and for Load. The Beneath form is used for the
    // missing check and for the fetch, without following a link.
    files[static_cast<size_t>(g - 1)] = project::GroupFile(DatabasePath, FurnishingGroups[g]);
    beneath[static_cast<size_t>(g - 1)] = project::GroupBeneath(DatabasePath, FurnishingGroups[g]);
    // A file counts as missing when it is under 100 bytes, is not a file, or cannot be reached
    // beneath the root.
    if (project::CatalogueFileMissing(beneath[static_cast<size_t>(g - 1)])) {
      ++missing;
      // The file's size field counts only as far as a fetch would take it.
      missingBytes += static_cast<double>(std::clamp<int64_t>(FurnishingGroups[g].FileSize, 0, kLargestObject));
    }
  }
  // Thanks to short-circuiting, the question is asked only when at least one file is missing.
  const bool fetch = missing > 0 && AskToFetchFurnishing(missing, missingBytes);
  int32_t fetched = 0, stillMissing = 0;
  Try([&] { HTTP->call("CacheDeleteFiles"); });
  // Escape stops the fetching, and so does its time limit: what arrived
  // whole is placed, the rest stays missing.
  std::optional<DownloadStop> stop;
  // The stop watcher exists only while fetching with an HTTP control. It is reset before the
  // report, so the watch ends before the message box.
  if (fetch && HTTP) stop.emplace(hWnd(), *HTTP, FetchTimeLimit(missing, missingBytes));

  for (int32_t g = 1; g <= groups; ++g) {
    FurnishingGroup& group = FurnishingGroups[g];
    const std::string& file = files[static_cast<size_t>(g - 1)];
    const winfs::Beneath& target = beneath[static_cast<size_t>(g - 1)];
    // The check is repeated because an earlier group naming the same file may have fetched it
    // already.
    if (project::CatalogueFileMissing(target)) {
      // A path that leaves the catalogue names no file to fetch.
      if (!fetch || !project::FetchableGroup(target)) continue;
      // Once stopped, each remaining fetchable file is skipped. Only a stop by the time limit
      // counts it as still missing.
      if (stop && stop->stopped()) {
        if (stop->why() == DownloadStop::Why::Limit) ++stillMissing;
        continue;
      }
      // The attempt number for the caption, as in "Loading Object 2 of 5". Skipped groups mean it
      // may never reach `missing`.
      ++fetched;
      const std::string url = CatalogueFileURL(group.Path);
      ShowFurnishingFetch(group, url, fetched, missing);
      bool present = false;
      // `present` stays false when the fetch throws. The file is checked again afterwards because
      // a true result alone does not prove it reached 100 bytes beneath the root.
      Try([&] { present = FetchCatalogueFile(*HTTP, url, target, work_.Path()); });
      if (!present || project::CatalogueFileMissing(target)) {
        // A failure caused by Escape is not counted, so a person's stop gives no missing report.
        if (stop && stop->why() == DownloadStop::Why::Person) continue;  // stopped: not counted as failed
        ++stillMissing;
        continue;
      }
    }
    WorldObject object;
    object.SetWorkFolder(work_.Path());
    // Load gets both the display name and the reached file, whether the file was present before or
    // has just been fetched.
    object.Load(file, ObjectTextureCounter, target);
    project::PlaceGroup(*this, group, file, object);
  }
  Try([&] { HTTP->SetVisible(false); });

  // The reason is read before reset, which ends the watcher.
  const bool stoppedByPerson = stop && stop->why() == DownloadStop::Why::Person;
  stop.reset();
  // Reported only when fetching was accepted and not stopped by the person. For example, a time
  // limit that leaves 3 files unfetched reports 3.
  if (fetch && stillMissing > 0 && !stoppedByPerson) ReportMissingFurnishing(stillMissing);
}

// Shows which file is fetched (the n-th of the missing ones) with the
// transfer's progress, and puts its address on the clipboard.
void KEVOR_3D::ShowFurnishingFetch(const FurnishingGroup& group, const std::string& url, int32_t n,
                                   int32_t missing) {
  // The caption names the lower-cased file name and its size field in kilobytes.
  Try([&] {
    StateBar->put("Caption", Variant((English() ? "Loading Object " : "Lade Objekt ") + std::to_string(n) +
                                     (English() ? " of " : " von ") + std::to_string(missing) +
                                     (English() ? " to:\r\n" : " nach:\r\n") +
                                     Mod_Global::PathFileName(text::LCase(group.Path)) + "\r\n" +
                                     KBytes(group.FileSize) + " kByte"));
  });
  // Lets the caption repaint before the fetch begins.
  win::DoEvents();
  Try([&] {
    HTTP->SetVisible(true);
    HTTP->call("ZOrder");
  });
  // The clipboard is written only when it could be opened.
  if (win::OpenClipboard(hWnd())) {
    win::EmptyClipboard();
    win::SetClipboardText(url);
    win::CloseClipboard();
  }
}

// Asks whether the missing catalogue files should be fetched.
bool KEVOR_3D::AskToFetchFurnishing(int32_t missing, double missingBytes) {
  // Default pointer for the question. The hourglass is set again afterwards, whatever the answer,
  // since loading continues.
  Try([] { forms::SetScreenMousePointer(forms::vbDefault); });
  const std::string m = std::to_string(missing), s = KBytes(missingBytes);
  const Variant answer =
      English()
          ? Mod_Global::ShowMessageBox("This project contains " + m + " embedded 3D-Object(s) with a downloadsize of " +
                                           s + " kByte!\r\n\r\nShould the application now try to download this "
                                               "objects from the ZQB-Server?",
                                       36, "Needed contents")
          : Mod_Global::ShowMessageBox("Dieses Projekt enth\u00e4lt insgesamt " + m +
                                           " eingebettete(s) 3D-Objekt(e) mit insgesamt " + s +
                                           " kByte Downloadgr\u00f6\u00dfe!\r\n\r\nSoll das Programm jetzt "
                                           "versuchen, diese Objekte online vom ZQB-Server herunterzuladen?",
                                       36, "Ben\u00f6tigte Inhalte erg\u00e4nzen");
  const bool yes = Mod_Global::AnsweredYes(answer);
  Try([] { forms::SetScreenMousePointer(forms::vbHourglass); });
  return yes;
}

// Tells how many catalogue files could not be fetched.
void KEVOR_3D::ReportMissingFurnishing(int32_t stillMissing) {
  // Same pointer handling as the question: default for the box, hourglass again on return.
  Try([] { forms::SetScreenMousePointer(forms::vbDefault); });
  const std::string r = std::to_string(stillMissing);
  if (English())
    Mod_Global::ShowMessageBox("Altogether " + r + " embedded 3D-Object(s) couldn't be loaded from the server!\r\n"
                                   "Either you are not online or this objects are no longer available on the "
                                   "server.\r\nUse the current object selection to furnish your loaded 3D-project "
                                   "instead!",
                               48, "Missing objects");
  else
    Mod_Global::ShowMessageBox("Insgesamt " + r + " eingebettete(s) 3D-Objekt(e) konnten nicht vom Server "
                                   "erg\u00e4nzt werden!\r\nEntweder besteht keine g\u00fcltige "
                                   "Internetverbindung oder diese Objekte sind auf dem server derzeit nicht "
                                   "verf\u00fcgbar.\r\nNutzen Sie stattdessen die aktuelle Objektauswahl, um "
                                   "Ihr geladenes 3D-Projekt auszustatten!",
                               48, "Fehlende Objekte");
  Try([] { forms::SetScreenMousePointer(forms::vbHourglass); });
}

}  // namespace kevor
