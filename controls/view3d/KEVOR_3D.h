// The 3D control: a user control that shows a house or flat as a
// retained-mode scene, with its tool panels, slider, status bar and download
// control as constituents. Its state is the instance record (KEVOR_3DRecord);
// the work is split over files named for what they hold:
//   KEVOR_3D_Interface.cpp  member table, property accessors, persistence, language
//   KEVOR_3D_Form.cpp       constituents, menus, resize, paint, end of the control
//   KEVOR_3D_Device.cpp     device enumeration, frame tree, device and viewport, rendering
//   KEVOR_3D_Landscape.cpp  landscape meshes, sun light, background, backdrop
//   KEVOR_3D_Camera.cpp     viewpoints, overview tilt, start views, LoadFrame
//   KEVOR_3D_View.cpp       presentation of the frame and the notice
//   KEVOR_3D_Pending.cpp    members whose work is not built yet
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <string>

#include "controls/view3d/KEVOR_3DMembers.h"
#include "controls/view3d/KEVOR_3DRecord.h"
#include "controls/view3d/WorkFolder.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Image.h"
#include "platform/forms/Menu.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Timer.h"
#include "platform/forms/UserControl.h"
#include "platform/win/Clock.h"

namespace kevor {

namespace view3d {
// The holder of the rights in the shown picture, printed in the view's notice.
extern std::string NoticeHolder;
// The platform's timer granularity: the walk timer never ticks faster (ms).
extern double TimerGranularityMs;
}  // namespace view3d

class RenderSceneWalk;
class WorldObject;
namespace project {
struct ProjectFileRead;
}

class KEVOR_3D final : public forms::UserControl, protected KEVOR_3DRecord {
 public:
  static constexpr const char* kProgId = "KEVOR_3DZMX.KEVOR_3D";
  // Design-time colours of the surface.
  static constexpr uint32_t kDesignBackColor = 0x00A04040;
  static constexpr uint32_t kDesignForeColor = 0x00FFFFFF;

  KEVOR_3D();
  ~KEVOR_3D() override;

  const automation::TypeInfo& typeInfo() const override;

  // The record, for the render hand-off and tests.
  KEVOR_3DRecord& Record() { return *this; }
  const KEVOR_3DRecord& Record() const { return *this; }
  // The working folder ("KV3DTMP") of this control.
  view3d::WorkFolder& WorkDir() { return work_; }

  // ---- properties (KEVOR_3D_Interface.cpp) ----
  void SetUseHAL(bool v);
  void SetMoveMode(int32_t v);
  void SetLensField(float v);
  void SetLensBack(float v);
  void SetUseLandscape(int32_t v);
  void SetUseMap(int32_t v);
  void SetUseMapTransparent(bool v);
  int32_t GetWalkStep() const;
  void SetWalkStep(float v);
  void SetLightAngle(int32_t v);
  void SetLightAmbient(int32_t v);
  uint32_t GetBackColor() const;
  void SetBackColor(uint32_t v);
  void SetControlBorderStyle(int16_t v);
  void SetShowPanorama(bool v);
  void SetLanguage(int32_t v);
  std::string GetAppPath() const;
  void SetAppPath(const std::string& v);

  // ---- lifecycle and rendering (KEVOR_3D_Device.cpp) ----
  void Start();
  void Render() { RenderView(); }
  void Refresh() { RepaintView(); }
  void Destroy();
  int32_t hWndValue() const;

  // ---- camera and viewpoints (KEVOR_3D_Camera.cpp) ----
  void CameraPositionClear();
  void CameraPositionAdd(float X, float Y, float Z, float a, int32_t d, int32_t t, const std::string& nName);
  void CameraPositionSelect(int32_t Index, bool NoRender);
  void PrivateCheckPanorama();
  void ResetCamera(bool NoRender);
  void LoadFrame(const std::shared_ptr<rm::Direct3DRMFrame>& nFrame, bool NoMove, bool NoRender);

  // ---- members of other areas (KEVOR_3D_Pending.cpp until built) ----
  // Offers to save a changed project. True when the host may go on (nothing
  // changed, the answer No, or the project saved); false when the question
  // was closed unanswered or the save was cancelled or failed.
  bool AskForSaving();
  void PrivateDrawCamera();
  bool LoadURL(const std::string& nURL);
  void PrivateChangeEtage(int32_t n);
  bool PickedMeshGetInfo(float X, float Y, std::string& nMeshName, int32_t& nMeshData);
  bool PickedMeshGetMaterial(float X, float Y, int32_t& nMeshColor, std::string& nMeshTextureName,
                             std::shared_ptr<rm::Direct3DRMTexture>& nMeshTexture);
  bool PickedMeshGetMeshBuilder(float X, float Y, std::shared_ptr<rm::Direct3DRMMeshBuilder>& MB);
  // The optional arguments after X and Y, in their order; see the member table.
  bool PickedMeshSetMaterial(float X, float Y, automation::Args& rest);
  void PrivateCreateMouse(float X, float Y, int16_t Button);
  bool LoadFile(const std::string& FileName);
  void RenderAbort();
  bool SaveAsPicture(const std::string& FileName);
  bool SaveAsFile(const std::string& FileName);
  void ShowEditLightAngle();
  void ShowEditLightPower();
  void ShowEditCamera();
  void ShowEditRoom();
  void ShowEditTransparency();
  void ShowEditColor();
  void ShowEditLightColor();
  void ShowEditLensField();
  void ShowInsertTextur();
  void ShowInsertObject();
  int32_t ShowMessage(const std::string& nMessage, int32_t nType, const std::string& nTitle,
                      const automation::Variant& nPic);
  void ShowRenderer();
  bool UpdateTextures();
  bool UpdateObjects();
  // MaxBytes (optional, a third argument): the largest body accepted, with a
  // deadline sized to it; 0 leaves the download control's limits as they are.
  int32_t DownloadFile(std::string& nURL, std::string& nFilename, int32_t MaxBytes = 0);

  // ---- projects (ReadProjectFile.cpp, KEVOR_3D_Project.cpp) ----
  // The working folder, or empty after telling the user that it is not a
  // private folder and nothing is written there.
  std::string UsableWorkFolder();
  static std::string WorkFolderRefusedText();

  // ---- constituents, as the other areas address them ----
  forms::ExtenderRef Panel1, StateBar, HTTP, ListPanel, KameraList, RaumList, TomTextur, TomObject;
  automation::ObjectRef CZIP;      // the zlib compression object
  automation::ObjectRef KVRender;  // the ray tracer, placed by the first render hand-off
  std::shared_ptr<forms::PictureBox> Export, PicImport;
  std::shared_ptr<forms::Image> PicWMF, WhitePic;
  std::unique_ptr<forms::Timer> Timer1;
  std::string Timer1Tag = "-1";
  std::shared_ptr<forms::Frame> MouseFrame;
  std::map<int, std::shared_ptr<forms::Image>> Image1, PanelIcon, MImage1;
  // Pop-up menus: the furnishing commands and the floor list (M_Etage(1) always there).
  forms::Menu MainObject, MainEtage;
  forms::Menu *M_Edit = nullptr, *M_Copy = nullptr, *M_Insert = nullptr, *M_Rotate = nullptr, *M_Delete = nullptr,
              *M_DeleteAll = nullptr, *M_DeleteComplete = nullptr;
  forms::Menu* M_Etage(int index) const { return MainEtage.Item(static_cast<size_t>(index - 1)); }
  int M_EtageCount() const { return static_cast<int>(MainEtage.Items().size()); }

 protected:
  void Design() override;
  void Initialize() override;
  void InitProperties() override;
  void ReadProperties(const automation::PropertyBag& bag) override;
  void WriteProperties(automation::PropertyBag& bag) override;
  void Resize() override;
  void Paint() override;
  void Terminate() override;

 private:
  // ---- device and scene (KEVOR_3D_Device.cpp) ----
  void EnumerateDevices();
  void ResetScene();
  void BuildSceneTree();
  void CreateDeviceAndViewport();
  void ApplyLens();
  void RenderView();
  void ReleaseScene();
  bool ChooseDeviceWithDialog();
  void UnloadFloorMenuItems();

  // ---- furnishing editor and catalogue update (KEVOR_3D_Furnishing.cpp,
  //      KEVOR_3D_Drop.cpp, KEVOR_3D_CatalogueUpdate.cpp) ----
 public:
  // Commands of the object menu and the floor menu.
  void M_Delete_Click();
  void M_DeleteAll_Click();
  void M_DeleteComplete_Click();
  void M_Edit_Click();
  void M_Rotate_Click();
  void M_Etage_Click(int16_t Index);
  void M_Copy_Click();
  void M_Insert_Click();
  // A drop of a tool panel's payload at (X, Y), pixels of the control.
  void DropFromPanel(forms::Control& Source, float X, float Y);

 private:
  // Connects the menu items and the drop to their handlers.
  void ConnectFurnishingCommands();
  // Connects floor item Index of the floor menu (made when a project is read).
  void ConnectFloorItem(int Index);
  // Removes placed object p, its instance and, when copied, the clipboard.
  void RemovePlacedObject(int32_t p);
  // Walks one catalogue tree ("/textures" or "/objects") of the content server.
  void UpdateCatalogue(const std::string& tree);
  // A placeholder catalogue file fetched in place; false when that failed.
  bool FetchDroppedFile(const std::string& path, bool texture);
  std::shared_ptr<rm::Direct3DRMTexture> LoadDroppedTexture(const std::string& path);
  int32_t FurnishingGroupOf(const std::string& relative, const WorldObject& object, int64_t length);
  void DropObject(const std::string& path, float X, float Y);

  // ---- landscape, lights, background (KEVOR_3D_Landscape.cpp) ----
  void BuildLandscape();
  void DropLandscape();
  void PlaceSunLight();
  void ApplyBackColor();
  void CreateBackdrop();
  bool ConvertLandscapePicture(const std::string& resource, const std::string& target);

  // ---- camera (KEVOR_3D_Camera.cpp) ----
  void ResetRotateView(bool NoRender);
  float LargestModelExtent() const;

  // ---- presentation (KEVOR_3D_View.cpp) ----
  void RepaintView();
  void DrawNotice();
  void DropRenderCapture();
  // Rows of the render's screen copy onto the surface (all by default),
  // through the surface's DC when `view` is none.
  void ShowRenderCopy(int32_t top = 0, int32_t rows = -1, win32::HDC view = 0);

  // ---- render hand-off (KEVOR_3D_Render.cpp) ----
 public:
  // What the last scene export left out because a value was not finite.
  struct RenderOmissions {
    int32_t triangles = 0, lights = 0;
    bool camera = false;
  };
  const RenderOmissions& LastRenderOmissions() const { return lastRenderOmissions_; }
  bool RenderRunning() const { return renderRunning_; }
  // Loads the ray tracer's library on first use (a start does not need it),
  // creates KVRender by its ProgID and connects its PixelDone event and the
  // press that cancels. Null when the library or the class is missing.
  const automation::ObjectRef& PlaceRenderer();

 private:
  void ConnectRenderCancel();
  void ExportRenderScene(int32_t width, int32_t height);
  // ExportRenderScene's steps.
  void CaptureRenderCanvas(int32_t width, int32_t height);
  void RenderCaption(const std::string& text);
  void ClearRenderOutput(const std::string& out);
  void AddContentMeshes(RenderSceneWalk& walk);
  void AddPlacedObjects(RenderSceneWalk& walk);
  void RunRenderer(const std::string& sceneFile, const std::string& picture);
  void ReportRenderEnd();
  // The PixelDone handler (a pixel into the canvas, a new row shown).
  class RenderPixelSink;
  // A new row's status text, copy, red line and message loop, apart from
  // the per-pixel path.
  [[gnu::noinline]] void ShowRenderRow(int32_t Y);
  bool renderRunning_ = false;
  int32_t renderStage_ = 0;          // the renderer's last FehlerCode stage of the running job
  bool renderFailureShown_ = false;  // the status bar tells of a failed job
  RenderOmissions lastRenderOmissions_;

  // ---- hooks of other areas (KEVOR_3D_Pending.cpp until built) ----
  // Floor map with camera marker or footprints, and the room caption, over the frame.
  void DrawMapOverlay();
  // Hides the tool panels at the side of the view.
  void HideSidePanels();
  // The last folder of the file dialogs, from the registry.
  std::string ReadLastPath();

  // ---- projects (ReadProjectFile.cpp, KEVOR_3D_Project.cpp) ----
  // Reads a project file into `read`, the shown scene untouched; on failure
  // errCode and errText say why.
  bool ReadProjectFile(const std::string& path, project::ProjectFileRead& read, int32_t& errCode,
                       std::string& errText);
  // The read project as the scene (reset before), with its lists and
  // furnishing; false, with the reason, when no mesh could be made.
  bool BuildProject(project::ProjectFileRead&& read, int32_t& errCode, std::string& errText);
  void FillProjectLists();
  void PlaceFurnishing();
  bool AskToFetchFurnishing(int32_t missing, double missingBytes);
  void ReportMissingFurnishing(int32_t stillMissing);
  void ShowFurnishingFetch(const FurnishingGroup& group, const std::string& url, int32_t n, int32_t missing);
  void SaveLastPath(const std::string& path);
  // The save question before a changed project is left (AskForSaving).
  bool OfferToSave(const std::string& english);
  // LoadFile's steps.
  struct ProjectDownload;
  struct DownloadedCopy {
    std::string part;   // the whole download, under its temporary name
    std::string local;  // the name it takes once it has been read
  };
  std::optional<DownloadedCopy> DownloadProject(const std::string& address, const std::string& work);
  bool KeepDownload(const DownloadedCopy& copy);
  void ShowDownloadBars(const char* english, const char* german, const std::string& file);
  ProjectDownload RunProjectDownload(const std::string& url, const std::string& part, int64_t maxBytes);
  void ClearSceneForLoad(const std::string& work);
  void LoadWholeMesh(const std::string& name);
  bool ReadProjectShown(const std::string& file, const std::string& shown, project::ProjectFileRead& read);
  bool BuildProjectShown(project::ProjectFileRead&& read);
  void ShowReadError(const std::string& text);
  void FinishLoad(const std::string& reported);

  // ---- floor map (KEVOR_3D_Map.cpp) and picture export (KEVOR_3D_Export.cpp) ----
  bool PlanLoaded() const;
  void ChooseFloorByHeight(float viewerY, bool& caption);
  void DrawRoomCaption(float viewerX, float viewerZ);
  void DrawObjectFootprint(int32_t Index, int32_t Highlight);
  // A filled triangle outlined in the foreground colour, in the drawing mode.
  void DrawTriangle(const int32_t (&points)[6], uint32_t fill);
  // Black text with a one-pixel white shadow; `place` gives the white text's
  // position from the text's width in pixels.
  void ShadowText(const std::string& text, float size, bool bold,
                  const std::function<std::pair<double, double>(double width)>& place);
  std::set<int32_t> failedPlans_;  // floors whose plan did not load, not retried until the next scene

  // ---- mouse, walking (KEVOR_3D_Mouse.cpp) and picking (KEVOR_3D_Pick.cpp) ----
 public:
  win32::LRESULT HandleMessage(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam) override;

 private:
  struct Picked {
    bool hit = false;  // something lies under the pixel
    std::shared_ptr<rm::Direct3DRMMeshBuilder> mesh;
    uint32_t face = 0;
  };
  // The nearest object under a pixel; empty when there is no viewport or the
  // pixel lies outside the control.
  std::optional<Picked> PickAt(float X, float Y);
  void OnMouseDown(int16_t Button, int16_t Shift, float X, float Y);
  void OnMouseMove(int16_t Button, int16_t Shift, float X, float Y);
  void OnMouseUp(int16_t Button, int16_t Shift, float X, float Y);
  void RotateModelStep(int16_t h, int16_t v, int16_t zoom);
  void WalkTick();
  void EndWalk();
  void DrawWalkCursors();
  void SetMouseIconFrom(const std::map<int, std::shared_ptr<forms::Image>>& images, int index);
  // The map is on screen and UseMap passes `mode`.
  bool MapShown(bool (*mode)(int32_t)) const;
  // Floor-map editing (KEVOR_3D_MapEdit.cpp).
  void MapPressFurnishing(int16_t Button, float X, float Y);
  void MapPressCamera(int16_t Button, float X, float Y);
  void OpenFloorMenu();
  void MapDragUpdate(int16_t Button, float X, float Y);
  void MapDragEnd(float X, float Y);
  void EndFurnishingDrag(float X, float Y);
  void EndCameraDrag(float X, float Y);
  bool OnCurrentFloor(const PlacedObject& o) const;
  // Draws with the invert pen, then returns to the copy pen.
  void Inverted(const std::function<void()>& draw);
  void PopupAtPointer(forms::Menu& menu);
  std::string mapDragId_;  // Id of the object pressed on the map, to notice it was deleted meanwhile

  // Tool panels (KEVOR_3D_Panels.cpp).
  void ConnectPanels();
  void DisconnectPanels();
  static std::string SliderCaption(int32_t mode);
  void WordObjectMenu();
  void OpenSlider(int32_t mode, bool picker,
                  std::optional<std::array<int32_t, 3>> maxMinValue);
  void OpenPanel(const forms::ExtenderRef& panel, bool toFront);
  // The map's caption keeps clear of the panels: a shown, hidden or moved
  // panel repaints the view while the map is on.
  void PanelsChanged();
  void OpenCatalogue(bool textures);
  void Panel1Change(int32_t v);
  void SetSunColour(float r, float g, float b);
  void KeepPanelAt(const forms::ExtenderRef& panel, int32_t X, int32_t Y);
  void StartPanelDrag(const forms::ExtenderRef& panel, const std::string& payload, bool catalogue);
  void ViewpointJump(int32_t index);
  void RoomJump(int32_t index);
  std::vector<std::pair<forms::ExtenderRef, int>> panelSinks_;
  bool walking_ = false;
  win::TimePoint walkOrigin_{};  // the walk's tick grid starts at its press
  int64_t walkSlot_ = -1;         // the grid slot of the last tick; -1 before the first
  uint64_t walkDrawn_ = 0;        // frames the walk drew
  uint64_t walkShownBefore_ = 0;  // the display's count of shown frames at the press

  view3d::WorkFolder work_;
  bool deviceDialogOpen_ = false;  // a resize or repaint while the device dialog is up creates nothing
  bool framed_ = false;            // the device holds a rendered frame (else it is blank, black)
};

}  // namespace kevor
