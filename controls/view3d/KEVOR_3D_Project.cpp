// Opening and saving projects: LoadFile (disk, URL, a single .x mesh),
// LoadURL, AskForSaving, DownloadFile, SaveAsFile and the last folder of the
// file dialogs in the registry.
#include <cctype>
#include <cmath>
#include <optional>

#include "controls/project/CataloguePaths.h"
#include "controls/project/InflateCaps.h"
#include "controls/project/ProjectBody.h"
#include "controls/project/ProjectWriter.h"
#include "controls/services/CLS_Registry.h"
#include "controls/services/DownloadLimits.h"
#include "controls/services/Mod_Global.h"
#include "controls/services/Mod_Global_Boxes.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/view3d/ProjectScene.h"
#include "controls/widgets/APIDialog.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Screen.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/net/Scheme.h"
#include "platform/rm/XFileReader.h"
#include "platform/text/Strings.h"
#include "platform/win/MessageLoop.h"

namespace kevor {

using automation::Variant;
using rm::SUCCEEDED;
using widgets::Try;

namespace {

bool English() { return Mod_Global::LanguageCode == 1; }
constexpr int32_t kDialogFlags = 3086;

std::string ProjectFilter() {
  return English() ? "ZQB 3D Extended Meshobject (ZUV)|*.ZUV" : "ZQB 3D Erweitertes Meshobjekt (ZUV)|*.ZUV";
}

// The open or save dialog for projects on the last folder (the first three
// characters of AppPath when there is none); nothing when cancelled.
std::optional<std::string> ProjectDialog(std::string& lastPath, uint32_t owner, const std::string& proposed,
                                         const std::string& title, bool save) {
  if (lastPath.empty()) lastPath = text::Left(Mod_Global::AppPath, 3);
  APIDialog dlg;
  dlg.SetFileName(proposed);
  dlg.SetFlags(kDialogFlags);
  dlg.SetOwnerHwnd(owner);
  dlg.SetFilter(ProjectFilter());
  dlg.SetDlgTitle(title);
  dlg.SetInitDir(lastPath);
  if (!(save ? dlg.ShowSave() : dlg.ShowOpen())) return std::nullopt;
  return Mod_Global::StripNull(dlg.FileName());
}

bool IsURL(std::string_view name) {
  if (text::Len(name) < 8) return false;
  const std::string scheme = net::UrlScheme(name);
  return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "zuv";
}

// An address without its scheme ("host:port/path") is an http address, as
// the portal's links are; a drive path and an address with a scheme stay.
std::string WithScheme(const std::string& address) {
  if (address.empty() || !net::UrlScheme(address).empty() || address.starts_with("\\\\")) return address;
  if (address.size() >= 2 && std::isalpha(static_cast<unsigned char>(address[0])) && address[1] == ':' &&
      (address.size() == 2 || address[2] == '\\' || address[2] == '/'))
    return address;
  return (address.starts_with("//") ? "http:" : "http://") + address;
}

enum class Kind { Mesh, Project, Unknown };
Kind KindOf(std::string_view name) {
  const std::string upper = text::UCase(name);
  if (upper.ends_with(".X")) return Kind::Mesh;
  // ".EMO" is how the portal names a project for download; it is a project file.
  if (upper.ends_with(".DMO") || upper.ends_with(".ZUV") || upper.ends_with(".EMO")) return Kind::Project;
  return Kind::Unknown;
}

// The local copy of a downloaded project: below "PROJECT" in the working
// folder, in the folders of the URL's path (host first; "." and ".." left
// out) under the last segment of the path as a plain file name.
std::string DownloadTarget(const std::string& work, const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  std::string folder = work + "\\PROJECT";
  const std::string local = Mod_Global::URLToPath(path);
  const std::string parent = Mod_Global::PathFolder(local);
  size_t start = 0;
  while (start <= parent.size()) {
    size_t end = parent.find('\\', start);
    if (end == std::string::npos) end = parent.size();
    const std::string part = parent.substr(start, end - start);
    if (!part.empty() && IsWorkingFileName(part)) folder += "\\" + part;
    start = end + 1;
  }
  std::string name = Mod_Global::PathFileName(path);
  if (!IsWorkingFileName(name)) name = "download";
  return folder + "\\" + name;
}

// The message for a failed project download: what its result means, and on
// a second line the cause in the download control's own words, unless the
// first line says it already. A refused connection was not reached; a
// transfer that broke off did not finish.
std::string DownloadFailureText(int32_t r, DownloadFailure failure) {
  if (failure == DownloadFailure::NoConnection) r = -2;
  if (failure == DownloadFailure::Broken) r = 0;
  std::string text;
  switch (r) {
    case -1:
      text = English() ? "At the specified address no file could be found! Either the URL isn't valid an longer or "
                         "the access has been denied"
                       : "Unter der angegebenen Adresse konnte keine Datei gefunden werden! Entweder ist die URL "
                         "nicht mehr g\u00fcltig oder der Zugriff wurde verweigert";
      break;
    case -2:
      text = English() ? "The specified adress couldn't be reached. Either the server isn't reachable or the address "
                         "isn't valid!"
                       : "Die angegebene Adresse konnte nicht erreicht werden. Entweder ist dieser Server nicht "
                         "erreichbar oder die Adresse ist ung\u00fcltig!";
      break;
    case -3:
      text = English() ? "You have canceled the download, the file couldn't be downloaded!"
                       : "Sie haben das Download vorzeitig abgebrochen, diese Datei kann nicht geladen werden!";
      break;
    default:
      text = English() ? "Either the download couldn't be finished or the file is corrupted!"
                       : "Entweder konnte das Download nicht abgeschlossen werden, oder die Datei ist besch\u00e4digt!";
      break;
  }
  if (failure != DownloadFailure::None && failure != DownloadFailure::Cancelled && failure != DownloadFailure::NotFound)
    text += "\r\n" + DownloadControl::FailureText(failure, English());
  return text;
}

std::string DownloadFailureTitle() {
  return English() ? "Filedownload not successfull" : "Dateidownload nicht erfolgreich";
}

Mod_Global::Answer AskToSave(const std::string& english) {
  return Mod_Global::AnswerOf(
      Mod_Global::ShowMessageBox(English() ? english
                                           : "Sie haben das aktuelle Projekt ge\u00e4ndert! M\u00f6chten Sie diese "
                                             "\u00c4nderungen jetzt speichern?",
                                 36, English() ? "Save changes" : "\u00c4nderungen speichern"));
}

void Hourglass(bool on) {
  Try([on] { forms::SetScreenMousePointer(on ? forms::vbHourglass : forms::vbDefault); });
}

}  // namespace

std::string KEVOR_3D::WorkFolderRefusedText() {
  return English() ? "The working folder of the 3D view is not a private folder of yours (a link, or a folder of "
                     "another user). Nothing is written there."
                   : "Der Arbeitsordner der 3D-Ansicht ist kein privater Ordner (ein Verweis oder ein Ordner eines "
                     "anderen Benutzers). Dort wird nichts geschrieben.";
}

std::string KEVOR_3D::UsableWorkFolder() {
  const std::string folder = work_.Path();
  if (folder.empty())
    Mod_Global::ShowMessageBox(WorkFolderRefusedText(), 16, English() ? "Working folder" : "Arbeitsordner");
  return folder;
}

// What a project download gave: LoadRemoteFile's result, the sizes and the
// cause the control names.
struct KEVOR_3D::ProjectDownload {
  int32_t r = -4, toLoad = 0, received = 0;
  DownloadFailure failure = DownloadFailure::None;
};

bool KEVOR_3D::LoadFile(const std::string& FileName) {
  // A changed project is replaced only when it was saved or the person said No.
  if (!OfferToSave("You've changed the actual project! Do you want to save the changes?")) return false;
  std::string name = text::Trim(FileName);
  if (name.empty()) {
    const auto chosen = ProjectDialog(LastPath, static_cast<uint32_t>(hWnd()), "",
                                      English() ? "Open Project" : "Projekt \u00f6ffnen", false);
    if (!chosen || chosen->empty()) return false;
    name = *chosen;
  }
  const std::string reported = name;
  // Every open from disk (dialog, command line, desktop, link) remembers its folder.
  const bool fromDisk = !IsURL(name);
  if (fromDisk && winfs::FileExists(name)) {
    LastPath = Mod_Global::PathFolder(name);
    SaveLastPath(LastPath);
  }

  // The new file is downloaded and read before the shown project is reset:
  // one that fails leaves the open project, its view and its state as they are.
  const std::string work = UsableWorkFolder();
  if (work.empty()) return false;
  std::optional<DownloadedCopy> download;
  if (!fromDisk) {
    download = DownloadProject(name, work);
    if (!download) return false;
    name = download->local;
  }
  const Kind kind = KindOf(name);
  if (kind == Kind::Unknown) return false;
  project::ProjectFileRead read;
  if (kind == Kind::Project && !ReadProjectShown(download ? download->part : name, name, read)) {
    if (download) winfs::Kill(download->part);
    return false;
  }
  if (download && !KeepDownload(*download)) return false;

  ClearSceneForLoad(work);
  if (kind == Kind::Mesh) LoadWholeMesh(name);
  else if (!BuildProjectShown(std::move(read))) return false;
  ProjectFile = name;
  ProjectFromDisk = fromDisk;
  FinishLoad(reported);
  return true;
}

// The local copy of a project or mesh that a URL names, downloaded into the
// working folder under a temporary name; it takes its own name (KeepDownload)
// only once it has been read, so that a copy of the open project from the
// same address stays until then. Nothing, after the person was told why,
// when the download failed.
std::optional<KEVOR_3D::DownloadedCopy> KEVOR_3D::DownloadProject(const std::string& address,
                                                                  const std::string& work) {
  std::string url = address;
  if (net::UrlScheme(url) == "zuv") url = "http://" + url.substr(6);
  const std::string local = DownloadTarget(work, url);
  const Kind kind = KindOf(local);
  if (kind == Kind::Unknown) {
    Mod_Global::ShowMessageBox(English() ? "This address names no project (.ZUV) or 3D model (.X) that could be "
                                           "opened!"
                                         : "Diese Adresse nennt kein Projekt (.ZUV) und kein 3D-Modell (.X), das "
                                           "ge\u00f6ffnet werden k\u00f6nnte!",
                               48, DownloadFailureTitle());
    return std::nullopt;
  }
  Mod_Global::CreateDirTree(Mod_Global::PathFolder(local));
  const std::string part = local + ".~dl";
  winfs::Kill(part);
  Hourglass(true);
  ShowDownloadBars("Download of project:\r\n", "Download des Projekts:\r\n", Mod_Global::PathFileName(url));
  // No larger than a file the reader would take: a project whose content
  // fits the inflation cap, or a mesh file.
  const int64_t maxBytes =
      static_cast<int64_t>(kind == Kind::Mesh ? rm::kMaxXFileBytes : LargestCompressedFile(ProjectInflateCap()));
  const ProjectDownload d = RunProjectDownload(url, part, maxBytes);
  Try([&] {
    if (HTTP) HTTP->SetVisible(false);
    StateBar->SetVisible(false);
  });
  if (d.r > 0 && d.received >= d.toLoad && winfs::FileExists(part)) return DownloadedCopy{part, local};
  winfs::Kill(part);
  Hourglass(false);
  if (win::QuitRequested()) return std::nullopt;  // the program is ending: nobody to tell
  Mod_Global::ShowMessageBox(DownloadFailureText(d.received < d.toLoad && d.r > 0 ? 0 : d.r, d.failure), 48,
                             DownloadFailureTitle());
  return std::nullopt;
}

// The whole download under its own name, replacing an older copy; when that
// fails the copy goes and the person is told, as of a download that failed.
bool KEVOR_3D::KeepDownload(const DownloadedCopy& copy) {
  if (winfs::Rename(copy.part, copy.local)) return true;
  winfs::Kill(copy.part);
  Hourglass(false);
  Mod_Global::ShowMessageBox(DownloadFailureText(0, DownloadFailure::None), 48, DownloadFailureTitle());
  return false;
}

// The status bar with its caption (and the download control) in front.
void KEVOR_3D::ShowDownloadBars(const char* english, const char* german, const std::string& file) {
  Try([&] {
    StateBar->put("Caption", Variant((English() ? english : german) + file));
    StateBar->SetVisible(true);
    StateBar->call("ZOrder");
    if (HTTP) {
      HTTP->SetVisible(true);
      HTTP->call("ZOrder");
    }
  });
}

// One download through HTTP, bounded by `maxBytes`, the size it announces
// and the minimum rate; Escape stops it. Without the control nothing is
// downloaded (result -4).
KEVOR_3D::ProjectDownload KEVOR_3D::RunProjectDownload(const std::string& url, const std::string& part,
                                                       int64_t maxBytes) {
  ProjectDownload d;
  if (!HTTP) return d;
  DownloadStop stop(hWnd(), *HTTP);
  DownloadLimits limits(*HTTP, maxBytes);
  Try([&] {
    HTTP->put("TimeOut", Variant(30));
    HTTP->call("CacheDeleteFiles");
    HTTP->put("RemoteFileName", Variant(url));
    HTTP->put("LocalFileName", Variant(part));
    d.r = HTTP->call("LoadRemoteFile").toI4();
    d.toLoad = HTTP->get("LastBytesToLoad").toI4();
    d.received = HTTP->get("LastBytesReceived").toI4();
  });
  d.failure = LastDownloadFailure(*HTTP);
  return d;
}

// The scene emptied for the next file, and the working folder's parts made.
void KEVOR_3D::ClearSceneForLoad(const std::string& work) {
  ProjectFile.clear();
  ProjectFromDisk = false;
  Hourglass(true);
  SetEnabled(false);
  DropRenderCapture();
  ResetScene();
  if (UseLandscape == 0) {
    LandscapeSky.reset();
    LandscapeTop.reset();
    LandscapeGround.reset();
  }
  Try([&] { Surface().Cls(); });
  Hourglass(false);
  SetEnabled(true);
  winfs::MkDir(work);
  for (const char* sub : {"PROJECT", "OBJECTS", "TEXTURES"}) winfs::MkDir(work + "\\" + sub);
  DatabasePath = Mod_Global::GetDatabasePath();
}

// A single .x file as the whole model: its box from the origin, then centred.
void KEVOR_3D::LoadWholeMesh(const std::string& name) {
  std::shared_ptr<rm::Direct3DRMMeshBuilder> mesh;
  if (!D3DRM || !SUCCEEDED(D3DRM->CreateMeshBuilder(mesh))) return;
  mesh->Load(name);
  if (ContentFrame) ContentFrame->AddVisual(mesh);
  mesh->GetBox(ModelBox);
  mesh->Translate(-ModelBox.min.x, -ModelBox.min.y, -ModelBox.min.z);
  mesh->GetBox(ModelBox);
  ModelSizeX = ModelBox.max.x - ModelBox.min.x;
  ModelSizeZ = ModelBox.max.z - ModelBox.min.z;
  ModelSizeY = ModelBox.max.y - ModelBox.min.y;
  mesh->Translate(-ModelBox.max.x / 2, -ModelBox.max.y / 2, -ModelBox.max.z / 2);
  mesh->GetBox(ModelBox);
}

// A project file read with the name it is shown under on the status bar; a
// read error is shown.
bool KEVOR_3D::ReadProjectShown(const std::string& file, const std::string& shown, project::ProjectFileRead& read) {
  Hourglass(true);
  Try([&] {
    StateBar->put("Caption", Variant((English() ? "Loading Project:\r\n" : "Lade Projektdatei:\r\n") +
                                     Mod_Global::PathFileName(shown)));
    StateBar->SetVisible(true);
    StateBar->call("ZOrder");
  });
  win::DoEvents();
  int32_t errCode = 0;
  std::string errText;
  if (ReadProjectFile(file, read, errCode, errText)) return true;
  ShowReadError(errText);
  return false;
}

// The read project built into the reset scene, under the hourglass that the
// reset took away.
bool KEVOR_3D::BuildProjectShown(project::ProjectFileRead&& read) {
  Hourglass(true);
  int32_t errCode = 0;
  std::string errText;
  if (BuildProject(std::move(read), errCode, errText)) return true;
  ShowReadError(errText);
  return false;
}

void KEVOR_3D::ShowReadError(const std::string& text) {
  Hourglass(false);
  Try([&] { StateBar->SetVisible(false); });
  win::DoEvents();
  Mod_Global::ShowMessageBox(text, 48, English() ? "Readerror" : "Fehler beim Einlesen");
}

// Landscape, sun and camera for the loaded model, the view in its mode,
// and OnFileLoad with the name as the caller gave it.
void KEVOR_3D::FinishLoad(const std::string& reported) {
  if (UseLandscape > 0 && !PanoramaProject) BuildLandscape();
  float distance = ModelSizeZ;
  if (ModelSizeX > distance) distance = ModelSizeX;
  if (ModelSizeY > distance) distance = ModelSizeY;
  distance *= 1.5f;
  if (CameraPivotFrame) CameraPivotFrame->SetPosition(SceneFrame, 0, 0, -distance);
  PlaceSunLight();
  if (MoveMode == ROTATE_OBJECT) {
    raiseEvent(View3DIds::evOnSwitchToPanorama, {Variant(int16_t{0})});
    ResetRotateView(false);
  } else {
    if (PanoramaProject) {
      if (CameraPivotFrame) CameraPivotFrame->SetPosition(SceneFrame, 0, 0, -std::abs(ModelSizeZ) / 2);
      ShowPanorama = true;
      raiseEvent(View3DIds::evOnSwitchToPanorama, {Variant(int16_t{1})});
      PrivateCheckPanorama();
    } else {
      if (CameraPositionCount > 0) CameraPositionSelect(CameraPositionCount, true);
      raiseEvent(View3DIds::evOnSwitchToPanorama, {Variant(int16_t{0})});
    }
    RenderView();
  }
  raiseEvent(View3DIds::evOnFileLoad, {Variant(reported)});
  Try([&] { StateBar->SetVisible(false); });
  Hourglass(false);
  win::DoEvents();
}

bool KEVOR_3D::LoadURL(const std::string& nURL) {
  std::string url = nURL;
  if (url.empty())
    url = Mod_Global::ShowInputBox(English() ? "Please insert the complete internet-address (URL) for the file which "
                                               "should be loaded!"
                                             : "Bitte geben Sie die komplette Internetadresse (URL) f\u00fcr die zu "
                                               "ladende Datei ein!",
                                   "Internet-Download", "", 0);
  url = WithScheme(text::Trim(url));
  if (url.empty()) return false;
  return LoadFile(url);
}

int32_t KEVOR_3D::DownloadFile(std::string& nURL, std::string& nFilename, int32_t MaxBytes) {
  int32_t r = -4;
  std::optional<DownloadLimits> limits;
  if (MaxBytes > 0 && HTTP) limits.emplace(*HTTP, MaxBytes);
  Try([&] {
    HTTP->call("CacheDeleteFiles");
    HTTP->put("RemoteFileName", Variant(nURL));
    HTTP->put("LocalFileName", Variant(nFilename));
    winfs::Kill(nFilename);
    r = HTTP->call("LoadRemoteFile").toI4();
  });
  return r;
}

bool KEVOR_3D::AskForSaving() {
  return OfferToSave("You have modified the actual project! Do you want to save the changes?");
}

bool KEVOR_3D::OfferToSave(const std::string& english) {
  if (!Dirty) return true;
  switch (AskToSave(english)) {
    case Mod_Global::Answer::No: return true;
    case Mod_Global::Answer::Yes: return SaveAsFile("");
    case Mod_Global::Answer::Closed: return false;
  }
  return false;
}

bool KEVOR_3D::SaveAsFile(const std::string& FileName) {
  if (!RMViewport || ProjectFile.empty() || winfs::FileLen(ProjectFile).value_or(0) < 10) return false;
  std::string name = FileName;
  if (name.empty()) {
    // A project from disk is offered where it came from, so that Enter
    // replaces that file (after the dialog's question); a downloaded one
    // in the folder last used.
    std::string fromDisk = Mod_Global::PathFolder(ProjectFile);
    const auto chosen = ProjectDialog(ProjectFromDisk ? fromDisk : LastPath, static_cast<uint32_t>(hWnd()),
                                      Mod_Global::PathFileName(ProjectFile),
                                      English() ? "Save project as..." : "Als Projekt speichern unter...", true);
    if (!chosen) return false;
    name = *chosen;
  }
  LastPath = Mod_Global::PathFolder(name);
  if (!text::UCase(name).ends_with(".ZUV")) name += ".ZUV";
  SaveLastPath(LastPath);

  Hourglass(true);
  Try([&] {
    StateBar->put("Caption",
                  Variant((English() ? "Saving actual project:\r\n" : "Speichere aktuelles Projekt:\r\n") +
                          winfs::ShownPath(name)));
    StateBar->SetVisible(true);
    StateBar->call("ZOrder");
  });
  win::DoEvents();

  const bool saved = CZIP && project::WriteProject(*this, *CZIP, name);
  Hourglass(false);
  Try([&] { StateBar->SetVisible(false); });
  if (!saved) {
    Mod_Global::ShowMessageBox(English() ? "The project couldn't be saved! The previous file has been kept."
                                         : "Das Projekt konnte nicht gespeichert werden! Die bisherige Datei bleibt "
                                           "erhalten.",
                               48, English() ? "Save changes" : "\u00c4nderungen speichern");
    win::DoEvents();
    return false;
  }
  ProjectFile = name;
  ProjectFromDisk = true;
  raiseEvent(View3DIds::evOnFileLoad, {Variant(name)});
  Dirty = false;
  win::DoEvents();
  return true;
}

void KEVOR_3D::SaveLastPath(const std::string& path) {
  CLS_Registry reg;
  reg.ClassKey(static_cast<int32_t>(0x80000001u));
  reg.SectionKey("Software\\KEVOR\\3D Zimmerix");
  if (!reg.KeyExists()) Try([&] { reg.CreateKey(); });
  reg.ValueKey("Lastpath");
  reg.ValueType(1);
  reg.Value(Variant(path));
}

std::string KEVOR_3D::ReadLastPath() {
  CLS_Registry reg;
  reg.ClassKey(static_cast<int32_t>(0x80000001u));
  reg.SectionKey("Software\\KEVOR\\3D Zimmerix");
  if (!reg.KeyExists()) Try([&] { reg.CreateKey(); });
  reg.ValueKey("Lastpath");
  reg.ValueType(1);
  const Variant v = reg.Value();
  return v.isEmpty() ? std::string() : v.toString();
}

}  // namespace kevor
