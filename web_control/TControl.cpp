/*
 * Runs the installer control. Design builds five panels on a fixed-size white surface, and Show
 * attaches the download control and picks a panel from the registry and the page's values. When
 * the main program is found, the control offers the page's project. Otherwise it offers a download
 * from the page's address, which must match an allowed https origin; the file goes into a fresh,
 * locked private folder, must be a whole setup archive, and is then started. A one-second timer
 * watches the installer; once it has ended, the folder is removed and the state is checked again.
 */
#include "web_control/TControl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "controls/services/CLS_Registry.h"
#include "controls/services/clsAsyncTransfer.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Settings.h"
#include "download_control/DownloadFolder.h"
#include "download_control/PublicHTTP.h"
#include "common/setup_archive/ArchiveReader.h"
#include "platform/automation/Error.h"
#include "platform/pagehost/PageDocument.h"
#include "platform/forms/Extender.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Scale.h"
#include "platform/fs/Paths.h"
#include "platform/shell/Process.h"
#include "platform/text/Strings.h"
#include "platform/win/MessageLoop.h"
#include "web_control/InstallerFolders.h"
#include "web_control/PageRules.h"

namespace kvzmrt {

namespace {

// The control's fixed size in pixels; Resize forces the extender back to it.
constexpr int kWidth = 413, kHeight = 216;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kNavy = 0x800000;        // RGB(0, 0, 128)
constexpr uint32_t kProjectBlue = 0xC00000;  // RGB(0, 0, 192)

// These messages appear on the error panel through ShowSetupError, which keeps the back link
// available.
const char* const kLoadFailed =
    "Die Zimmerixinstallation konnte nicht geladen werden, bitte \u00fcberpr\u00fcfen Sie ihre Internetverbindung "
    "oder versuchen Sie es zu einem sp\u00e4teren Zeitpunkt erneut.";
const char* const kLoadIncomplete =
    "Die Zimmerixinstallation konnte nicht vollst\u00e4ndig geladen werden. Bitte \u00fcberpr\u00fcfen Sie ihre "
    "Internetverbindung oder versuchen Sie es zu einem sp\u00e4teren Zeitpunkt erneut.";
const char* const kStartFailed = "Die Zimmerixinstallation konnte nicht gestartet werden.";
const char* const kUntrustedOrigin =
    "Die Zimmerixinstallation wird nur von einer sicheren (https) Adresse des Herstellers geladen. Diese Seite "
    "nennt eine andere Adresse, es wurde nichts geladen.";
const char* const kNotAnInstaller =
    "Die geladene Datei ist keine vollst\u00e4ndige Zimmerixinstallation. Sie wurde nicht gestartet.";

// The first line of the page-fault message that PageError shows with the back link hidden.
const char* const kPageFaulty = "Das HTML-Dokument ist fehlerhaft, oder wurde unvollst\u00e4ndig geladen.";

// A namespace-scope object that hands the ProgId, the class id and a factory for a new TControl to
// the automation class registry.
automation::AutoRegister g_register{TControl::kProgId, TControl::kClsid, [] { return std::make_shared<TControl>(); }};

// A function-local static, so the hooks exist at first use; SetProcessHooks replaces them as a
// whole.
ProcessHooks& Hooks() {
  static ProcessHooks hooks;
  return hooks;
}

std::optional<int> StartProgram(const std::string& program, const std::vector<std::string>& args) {
  // A start hook that is set takes over fully, and the platform start is then not called.
  if (Hooks().start) return Hooks().start(program, args);
  return winshell::StartProcess(program, args);
}

// A program nothing here waits for: its end leaves no process behind.
void StartProgramOnItsOwn(const std::string& program, const std::vector<std::string>& args) {
  // The hook's process id, if any, is discarded, since nothing watches this program.
  if (Hooks().start)
    Hooks().start(program, args);
  else
    winshell::StartDetached(program, args);
}

bool ProcessStillRuns(int pid) {
  if (Hooks().running) return Hooks().running(pid);
  return winshell::ProcessRunning(pid);
}

forms::FontRef MakeFont(const char* name, double size, bool bold, bool underline) {
  forms::FontRef f = forms::Font::Create(name, size, bold);
  f->SetUnderline(underline);
  return f;
}

}  // namespace

void SetProcessHooks(ProcessHooks hooks) { Hooks() = std::move(hooks); }

std::string InstallerOrigins() {
  // Reads the current user's "InstallerOrigins" string under kSettingsKey. origins keeps the
  // built-in default unless the key exists and the read inside CarryOn gets as far as the
  // assignment.
  kevor::CLS_Registry reg({"ZMRTester.cRegistry", true});
  reg.ClassKey(kevor::CLS_Registry::HKEY_CURRENT_USER);
  reg.SectionKey(kSettingsKey);
  reg.ValueKey("InstallerOrigins");
  reg.ValueType(1);
  reg.Default(automation::Variant(kDefaultInstallerOrigins));
  std::string origins = kDefaultInstallerOrigins;
  automation::CarryOn([&] {
    if (reg.KeyExists()) origins = reg.Value().toString();
  });
  return origins;
}

TControl::TControl() = default;
TControl::~TControl() {
  // Stops progress callbacks before the control goes away; a zero cookie means PlaceHTTP never
  // advised.
  if (HTTP && httpCookie_) HTTP->unadvise(httpCookie_);
  // A running installer keeps its folder; the next start removes it.
  if (SetupProcessId <= 0 || !ProcessStillRuns(SetupProcessId)) RemoveSetupFolder();
}

void TControl::RemoveSetupFolder() {
  std::error_code ec;
  if (!setupFolder_.empty()) std::filesystem::remove_all(setupFolder_, ec);
  // The folder is removed first, then the lock is released by moving an empty FolderLock in, which
  // closes the lock file. setupFolder_ keeps the old path, so SetupFolder still reports it.
  setupLock_ = FolderLock();
}

const automation::TypeInfo& TControl::typeInfo() const {
  static const automation::TypeInfo info("TControl", kProgId, kClsid);
  return info;
}

// ---------------------------------------------------------------- design

std::shared_ptr<forms::PictureBox> TControl::Panel(const char* name) {
  // Each panel is borderless, pixel-scaled, white, the full control size and hidden; ShowOnly and
  // the handlers decide which ones are seen.
  auto p = std::make_shared<forms::PictureBox>();
  p->SetBorderStyle(0);
  p->SetScaleMode(forms::vbPixels);
  p->SetBackColor(kWhite);
  p->SetFont(MakeFont("Arial", 8.25, false, false));
  Add(p, name);
  p->Move(0, 0.0, kWidth, kHeight);
  p->SetVisible(false);
  return p;
}

std::shared_ptr<forms::Label> TControl::Text(forms::Container& on, const char* name, const std::string& caption,
                                             double left, double top, double width, double height,
                                             forms::FontRef font) {
  auto l = std::make_shared<forms::Label>();
  // Labels are transparent and word-wrapped; a null font means no font is set here.
  l->SetBackStyle(0);
  l->SetWordWrap(true);
  on.Add(l, name);
  if (font) l->SetFont(std::move(font));
  l->SetCaption(caption);
  l->Move(left, top, width, height);
  return l;
}

std::shared_ptr<forms::Label> TControl::Link(forms::Container& on, const char* name, const std::string& caption,
                                             double left, double top, uint32_t color) {
  // Links are bold underlined Arial, 180 by 18 pixels, with the custom mouse pointer; Design
  // connects their click handlers.
  auto l = Text(on, name, caption, left, top, 180, 18, MakeFont("Arial", 9.75, true, true));
  l->SetForeColor(color);
  l->SetMousePointer(forms::vbCustom);
  return l;
}

namespace {

// The picture beside the texts of a panel.
std::shared_ptr<forms::Image> SidePicture(forms::Container& on, const char* name) {
  auto image = std::make_shared<forms::Image>();
  on.Add(image, name);
  image->Move(8, 8.0, 100, 200);
  return image;
}

}  // namespace

void TControl::Design() {
  RemoveStaleInstallerFolders(InstallerTempBase());  // left by an earlier start
  Surface().SetScaleMode(forms::vbPixels);
  Surface().SetBackColor(kWhite);
  // BGImage stays hidden; it only holds the picture that Resize copies onto every panel.
  BGImage = std::make_shared<forms::Image>();
  Add(BGImage, "BGImage");
  BGImage->SetVisible(false);

  const forms::FontRef heading = MakeFont("Arial", 12, true, true);
  const forms::FontRef sans = MakeFont("MS Sans Serif", 8.25, false, false);

  HolderNotInstalled = Panel("HolderNotInstalled");
  Text(*HolderNotInstalled, "lblNotInstalled",
       "Es wurde festgestellt das der 3D-Zimmerix nicht auf ihrem System installiert ist. M\u00f6chten Sie den "
       "3D-Zimmerix jetzt herunterladen und installieren? ",
       120, 8, 285, 56, nullptr);
  Text(*HolderNotInstalled, "lblAverage", "Durchschnittliche Downloadzeiten:", 120, 72, 285, 16, sans);
  // Builds three rows at tops 92, 110 and 128, each with a line name on the left and its estimate
  // label at 235. The estimate labels are stored in lblDLTimeModem, lblDLTimeISDN and lblDLTimeDSL
  // for ShowStatePanels.
  const char* lines[] = {"Modem (28.8Kps)", "ISDN (64Kbps)", "DSL (768Kps)"};
  std::shared_ptr<forms::Label>* estimates[] = {&lblDLTimeModem, &lblDLTimeISDN, &lblDLTimeDSL};
  const char* estimateNames[] = {"lblDLTimeModem", "lblDLTimeISDN", "lblDLTimeDSL"};
  for (int i = 0; i < 3; ++i) {
    Text(*HolderNotInstalled, (std::string("lblLine") + char('1' + i)).c_str(), lines[i], 120, 92 + 18 * i, 110, 16,
         sans);
    *estimates[i] = Text(*HolderNotInstalled, estimateNames[i], "Unbekannt", 235, 92 + 18 * i, 170, 16, nullptr);
  }
  lblInstall = Link(*HolderNotInstalled, "lblInstall", "Installation starten", 120, 160, kNavy);

  HolderDownload = Panel("HolderDownload");
  Text(*HolderDownload, "lblLoading", "Der 3D-Zimmerix wird heruntergeladen.", 120, 8, 285, 16, nullptr);
  Text(*HolderDownload, "lblPatience", "Bitte haben Sie etwas geduld...", 120, 26, 285, 16, nullptr);
  lblProgress = Text(*HolderDownload, "lblProgress", "0 KBytes von 0 KBytes", 120, 120, 285, 16, nullptr);
  lblCancelDownload = Link(*HolderDownload, "lblCancelDownload", "Download abbrechen", 120, 160, kNavy);
  Image1 = SidePicture(*HolderDownload, "Image1");

  HolderInstallRunning = Panel("HolderInstallRunning");
  Text(*HolderInstallRunning, "lblRunning", "Installation l\u00e4uft...", 120, 8, 285, 22, heading);
  Text(*HolderInstallRunning, "lblFinish", "Bitte schliessen Sie die Installation ab.", 120, 40, 285, 16, nullptr);

  HolderAllOK = Panel("HolderAllOK");
  lblOpenProject = Link(*HolderAllOK, "lblOpenProject", "Projekt \u00f6ffnen", 120, 100, kProjectBlue);
  Image7 = SidePicture(*HolderAllOK, "Image7");

  HolderError = Panel("HolderError");
  Text(*HolderError, "lblErrorHeading", "Es ist ein Fehler aufgetreten", 120, 8, 285, 22, heading);
  lblErrorText = Text(*HolderError, "lblErrorText", "Fehler....", 120, 40, 285, 100, nullptr);
  lblBack = Link(*HolderError, "lblBack", "Zur\u00fcck", 120, 160, kNavy);
  // Puts the error panel above the others, since it can be shown on top of another visible panel.
  HolderError->ZOrder(0);

  // This panel is shown until Show picks the real state.
  HolderAllOK->SetVisible(true);

  tmrCheckSetup = std::make_shared<forms::Timer>();
  // One second between checks; the timer is enabled only once an installer process has started.
  tmrCheckSetup->SetInterval(1000);
  tmrCheckSetup->SetEnabled(false);
  // Every handler is connected through links_, so each connection ends together with links_.
  tmrCheckSetup->TimerEvent().connect(links_, [this] { tmrCheckSetup_Timer(); });

  lblInstall->Click.connect(links_, [this] { lblInstall_Click(); });
  lblCancelDownload->Click.connect(links_, [this] { lblCancelDownload_Click(); });
  lblOpenProject->Click.connect(links_, [this] { lblOpenProject_Click(); });
  lblBack->Click.connect(links_, [this] { lblBack_Click(); });
}

void TControl::Resize() {
  if (forms::Extender* ext = GetExtender()) {
    win32::RECT r = ext->PixelRect();
    // Any other size is replaced by 413 by 216 pixels at the same top-left corner.
    if (r.right - r.left != kWidth || r.bottom - r.top != kHeight) {
      r.right = r.left + kWidth;
      r.bottom = r.top + kHeight;
      ext->SetPixelRect(r);  // runs Resize again with the fixed size
      return;
    }
  }
  // Each panel fills the scaled surface and takes BGImage's picture. Image7 on the success panel
  // shows the same picture as Image1 on the download panel.
  for (const auto& p : {HolderNotInstalled, HolderDownload, HolderInstallRunning, HolderAllOK, HolderError}) {
    p->Move(0, 0.0, ScaleWidth(), ScaleHeight());
    p->SetPicture(BGImage->Picture());
  }
  Image7->SetPicture(Image1->Picture());
}

void TControl::Show() {
  PlaceHTTP();
  ShowStatePanels();
}

// The download control sits on the download panel once that has a window.
void TControl::PlaceHTTP() {
  // The download control is created at most once. When the registry cannot make it, HTTP stays
  // null and the next call tries again.
  if (HTTP) return;
  HTTP = std::dynamic_pointer_cast<kvpublic::PublicHTTP>(
      automation::ClassRegistry::instance().create(kvpublic::PublicHTTP::kProgId));
  if (!HTTP) return;
  httpSite_ = forms::PlaceUserControl(*HolderDownload, HTTP, "HTTP", 40, 60, 330, 40);  // 4950 x 600 twips
  httpCookie_ = HTTP->advise([this](int number, std::vector<automation::Variant>& a) {
    // Only progress events with at least two arguments are forwarded, as the total and received
    // byte counts.
    if (number == kvpublic::PublicHTTP::evOnDownloadProgress && a.size() >= 2)
      automation::CarryOn([&] { HTTP_OnDownloadProgress(a[0].toI4(), a[1].toI4()); });
  });
}

// ---------------------------------------------------------------- state

bool TControl::FindInstalledPlanner() {
  kevor::CLS_Registry reg({"ZMRTester.cRegistry", true});
  // Reads the default value of the "emo" open command under HKEY_CLASSES_ROOT. A missing key means
  // not installed, and a read error leaves the command empty, which also gives false.
  reg.ClassKey(kevor::CLS_Registry::HKEY_CLASSES_ROOT);
  reg.SectionKey("emo\\Shell\\open\\command");
  reg.ValueKey("");
  reg.ValueType(1);
  reg.Default(automation::Variant(""));
  std::string command;
  try {
    if (!reg.KeyExists()) return false;
    command = reg.Value().toString();
  } catch (const automation::Error&) {
    command.clear();
  }
  const std::string path = PlannerPathFromCommand(command);
  if (path.empty()) return false;
  std::error_code ec;
  const std::filesystem::path file = winfs::Resolve(path);
  // The program counts as installed only when the path resolves to an existing regular file of
  // non-zero size. PlannerPath keeps the unresolved text and is left unchanged on every failure.
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return false;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size == 0) return false;
  PlannerPath = path;
  return true;
}

std::string TControl::PageValue(const char* name) const {
  // The page is found through the control's window. No page or no such element gives an empty
  // string; any value is trimmed.
  const pagehost::PageDocument* doc = pagehost::FindPageDocument(hWnd());
  if (!doc) return {};
  return text::Trim(doc->ElementValue(name).value_or(""));
}

void TControl::ShowOnly(const std::shared_ptr<forms::PictureBox>& panel) {
  // HolderError is not among the panels hidden here; among the handlers, only lblBack_Click hides
  // it.
  for (const auto& p : {HolderNotInstalled, HolderDownload, HolderInstallRunning, HolderAllOK})
    if (p != panel) p->SetVisible(false);
  panel->SetVisible(true);
  // An error panel that is asked for directly is brought to the front.
  if (panel == HolderError) panel->ZOrder(0);
  panel->Refresh();
}

void TControl::PageError(const std::string& secondLine) {
  lblErrorText->SetCaption(std::string(kPageFaulty) + "\r\n" + secondLine);
  // A faulty page offers no way back: the back link is hidden, unlike in ShowSetupError.
  lblBack->SetVisible(false);
  HolderError->SetVisible(true);
  HolderError->ZOrder(0);
  HolderError->Refresh();
}

void TControl::ShowStatePanels() {
  if (FindInstalledPlanner()) {
    // With the program installed, only the project reference matters, and an empty "ZMRProject"
    // value is a page fault.
    ProjectReference = PageValue("ZMRProject");
    if (!ProjectReference.empty())
      ShowOnly(HolderAllOK);
    else
      PageError("Die Projekt-Datei konnte nicht extrahiert werden.");
    return;
  }
  DownloadAddress = PageValue("ZMRDownload");
  if (DownloadAddress.empty()) {
    PageError("Die Download-Adresse konnte nicht extrahiert werden.");
    return;
  }
  // A missing or unusable "ZMRFSize" gives 0, and every estimate then reads "Unbekannt". For
  // 960000 bytes the rows read "ca. 4 Min. 26 Sek.", "ca. 2 Min. 0 Sek." and "ca. 10 Sek.".
  const int64_t size = SizeFromText(PageValue("ZMRFSize"));
  lblDLTimeModem->SetCaption(DownloadEstimate(size, kRateModem));
  lblDLTimeISDN->SetCaption(DownloadEstimate(size, kRateISDN));
  lblDLTimeDSL->SetCaption(DownloadEstimate(size, kRateDSL));
  // HolderAllOK, the design-time default, is hidden before the offer to install is shown.
  HolderAllOK->SetVisible(false);
  ShowOnly(HolderNotInstalled);
  Surface().Refresh();
}

const std::shared_ptr<forms::PictureBox>& TControl::ShownPanel() const {
  // The error panel wins whenever it is visible, since it can lie over another visible panel; it
  // is also returned when no panel is visible.
  if (HolderError->Visible()) return HolderError;
  for (const auto& p : {&HolderNotInstalled, &HolderDownload, &HolderInstallRunning, &HolderAllOK})
    if ((*p)->Visible()) return *p;
  return HolderError;
}

// ---------------------------------------------------------------- links

void TControl::lblOpenProject_Click() {
  const pagehost::PageDocument* doc = pagehost::FindPageDocument(hWnd());
  // Without a page document the reference is resolved against an empty address, so a relative
  // reference becomes "/" followed by itself.
  const std::optional<std::string> ref = ResolveProjectReference(ProjectReference, doc ? doc->Url() : "");
  if (!ref) return;  // not a reference the program may be given
  // Inside the main program its browser offers to open the project in its
  // window (a second program would refuse to start).
  if (const auto host = doc ? doc->External() : nullptr) {
    // opened becomes true only when the host call returns; otherwise the program is started
    // directly.
    bool opened = false;
    automation::CarryOn([&] {
      host->call("OpenProject", {automation::Variant(*ref)});
      opened = true;
    });
    if (opened) return;
  }
  // PlannerPath is resolved again at each click, and an empty result starts nothing.
  const std::filesystem::path program = winfs::Resolve(PlannerPath);
  if (program.empty()) return;
  StartProgramOnItsOwn(program.string(), {*ref});  // a failing start shows nothing
}

void TControl::lblInstall_Click() {
  // Progress events run DoEvents during the download, so a second click can arrive while
  // LoadRemoteFile is still running; downloading_ turns it away.
  if (downloading_) return;
  HolderDownload->SetVisible(true);
  HolderNotInstalled->SetVisible(false);
  HolderDownload->Refresh();
  DownloadAndRunSetup(DownloadAddress);
}

void TControl::lblCancelDownload_Click() {
  // Asks the download control to stop and swaps back to the offer at once. DownloadAndRunSetup
  // then handles whatever result the stopped load returns.
  if (HTTP) HTTP->Cancel();
  HolderNotInstalled->SetVisible(true);
  HolderDownload->SetVisible(false);
  HolderNotInstalled->Refresh();
}

void TControl::HTTP_OnDownloadProgress(int32_t maxBytesToRead, int32_t bytesReceived) {
  lblProgress->SetCaption(ProgressText(maxBytesToRead, bytesReceived));
  lblProgress->Refresh();
  // Lets the window and the cancel link respond while the load runs inside this same call chain.
  win::DoEvents();
}

void TControl::ShowSetupError(const std::string& text) {
  lblErrorText->SetCaption(text);
  // The back link is shown so that lblBack_Click can return to the offer; the download panel is
  // hidden.
  lblBack->SetVisible(true);
  HolderError->SetVisible(true);
  HolderError->ZOrder(0);
  HolderDownload->SetVisible(false);
  HolderError->Refresh();
}

namespace {

// A fresh folder only the user can enter, under "TEMP" when that names a
// folder, else the system's temporary folder; never relative to the current
// folder.
std::filesystem::path MakePrivateFolder() {
  // Returns empty when no absolute temporary folder exists or mkdtemp fails. mkdtemp writes six
  // characters into tmpl in place, giving exactly the name RemoveStaleInstallerFolders looks for.
  const std::filesystem::path base = InstallerTempBase();
  if (base.empty()) return {};
  std::string tmpl = (base / (std::string(kInstallerFolderPrefix) + "XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) return {};  // mode 0700
  return tmpl;
}

// The file is a whole setup archive of ours (behind the installer program).
bool IsOurInstaller(const std::filesystem::path& file) {
  const auto archive = pkstub::ArchiveFile::Open(file);
  // A file that cannot be opened, or whose setup archive reports any error, does not count as
  // ours.
  return archive && pkstub::ReadSetupArchive(*archive).error == pkstub::ArchiveError::None;
}

}  // namespace

void TControl::DownloadAndRunSetup(const std::string& url) {
  PlaceHTTP();
  // Without a download control nothing is attempted, and downloading_ is never set.
  if (!HTTP) return ShowSetupError(kLoadFailed);
  // The address is read once, by the transfer's own parser; the transfer is
  // given what was checked, and every redirect and the address the body
  // finally came from must pass the same rule.
  const std::string origins = InstallerOrigins();
  const std::optional<std::string> address = InstallerAddress(url, origins);
  // The origin check comes before any folder is touched, so a refused address leaves the previous
  // folder as it was.
  if (!address) return ShowSetupError(kUntrustedOrigin);
  std::error_code ec;
  // The previous folder and lock are removed first. The new folder is locked at once, so another
  // instance's sweep of stale folders skips it.
  RemoveSetupFolder();
  setupFolder_ = MakePrivateFolder();
  if (setupFolder_.empty()) return ShowSetupError(kLoadFailed);
  setupLock_ = FolderLock(setupFolder_);

  downloading_ = true;
  int32_t result = 0;
  const auto transfer = HTTP->Transfer();
  // The rule applies only to this load: every hop the transfer meets is checked against the same
  // origin list read above, and the rule is cleared right after.
  if (transfer)
    transfer->SetAddressRule([origins](const std::string& hop) { return InstallerOriginAllowed(hop, origins); });
  automation::CarryOn([&] {
    HTTP->SetRemoteFileName(*address);
    // The local name is the plain file name of the checked address, placed in setupFolder_ through
    // the download folder set next.
    HTTP->SetLocalFileName(kvpublic::PlainFileName(*address));
    kvpublic::SetDownloadFolder(setupFolder_);
    HTTP->CacheDeleteFiles();
    win::DoEvents();
    // Without a transfer object no load happens, so result stays 0 and the attempt counts as
    // failed.
    if (transfer) result = HTTP->LoadRemoteFile();
  });
  // The address rule and the download folder are reset before any result is looked at.
  if (transfer) transfer->SetAddressRule({});
  kvpublic::SetDownloadFolder({});
  downloading_ = false;

  // Every failure below removes the folder but leaves setupLock_ open until the next
  // RemoveSetupFolder.
  if (result <= 0) {
    std::filesystem::remove_all(setupFolder_, ec);
    // A body cut short, too large or too slow is told as incomplete.
    return ShowSetupError(result == kvpublic::PublicHTTP::kCutResult ? kLoadIncomplete : kLoadFailed);
  }
  // A positive result can still be short: fewer bytes received than announced counts as
  // incomplete.
  if (HTTP->LastBytesReceived() < HTTP->LastBytesToLoad()) {
    std::filesystem::remove_all(setupFolder_, ec);
    return ShowSetupError(kLoadIncomplete);
  }
  const std::filesystem::path setup = HTTP->TargetPath();
  // The target must lie directly in setupFolder_, so a name that leads elsewhere is refused, and
  // it must read as a whole setup archive.
  if (setup.empty() || setup.parent_path() != setupFolder_ || !IsOurInstaller(setup)) {
    std::filesystem::remove_all(setupFolder_, ec);
    return ShowSetupError(kNotAnInstaller);
  }
  SetupProcessId = 0;
  // Grants execute permission to the owner only. A failing chmod or start leaves SetupProcessId at
  // 0 and shows kStartFailed, and the folder is kept until RemoveSetupFolder runs.
  if (::chmod(setup.c_str(), 0700) == 0) {
    if (const auto pid = StartProgram(setup.string(), {})) SetupProcessId = *pid;
  }
  if (SetupProcessId > 0) {
    HolderInstallRunning->SetVisible(true);
    HolderDownload->SetVisible(false);
    HolderInstallRunning->Refresh();
    // From here on, tmrCheckSetup watches the process once a second.
    tmrCheckSetup->SetEnabled(true);
  } else {
    ShowSetupError(kStartFailed);
  }
}

void TControl::lblBack_Click() {
  HolderNotInstalled->SetVisible(true);
  HolderError->SetVisible(false);
  HolderNotInstalled->Refresh();
}

void TControl::tmrCheckSetup_Timer() {
  // The timer is disabled while checking and re-enabled only while the process still runs, so
  // checks never overlap.
  tmrCheckSetup->SetEnabled(false);
  if (SetupProcessId > 0 && ProcessStillRuns(SetupProcessId)) {
    tmrCheckSetup->SetEnabled(true);
    return;
  }
  RemoveSetupFolder();  // the installer has ended
  // Checks again for the installed program, which may show HolderAllOK, the offer to install, or a
  // page error.
  ShowStatePanels();
  // PageError does not go through ShowOnly, so the running panel is hidden here in every case.
  HolderInstallRunning->SetVisible(false);
}

}  // namespace kvzmrt
