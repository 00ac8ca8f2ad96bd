// The automation interface of the 3D control: dispatch identifiers of its
// members and the numbers of its events. The member table itself is built
// in KEVOR_3D_Interface.cpp from these.
#pragma once

#include "platform/automation/Dispatch.h"

namespace kevor::View3DIds {

using automation::DispId;

// Properties.
inline constexpr DispId WalkStep = 0x68030000;
// The property identifiers count up by one from WalkStep through Dirty. The member table is built
// from these values, so each must stay distinct from every other identifier in both lists.
inline constexpr DispId UseMapTransparent = 0x68030001;
inline constexpr DispId UseMap = 0x68030002;
inline constexpr DispId UseLandscape = 0x68030003;
inline constexpr DispId LensBack = 0x68030004;
inline constexpr DispId LensField = 0x68030005;
inline constexpr DispId MoveMode = 0x68030006;
inline constexpr DispId UseHAL = 0x68030007;
inline constexpr DispId BorderStyle = 0x68030008;
inline constexpr DispId BackColor = 0x68030009;
inline constexpr DispId LightAngle = 0x6803000a;
inline constexpr DispId LightAmbient = 0x6803000b;
// Dirty ends the properties' run at low part 0x0c, and the methods continue the same count at
// AskForSaving with 0x0d. Properties and methods share one sequence of low parts under different
// high parts.
inline constexpr DispId Dirty = 0x6803000c;
// AppPath takes 0x41, the low part right after UpdateObjects (0x40), within that shared sequence.
inline constexpr DispId AppPath = 0x68030041;
// ShowPanorama (0x55) and SetLanguage (0x58) interleave with Start (0x54), PrivateCheckPanorama
// (0x56) and DownloadFile (0x57). A new member therefore needs a low part unused in both lists.
inline constexpr DispId ShowPanorama = 0x68030055;
inline constexpr DispId SetLanguage = 0x68030058;

// Methods.
inline constexpr DispId AskForSaving = 0x6003000d;
inline constexpr DispId CameraPositionClear = 0x6003000e;
// The seven arguments X, Y, Z, a, d, t and nName arrive in the order KEVOR_3D::CameraPositionAdd
// declares them.
inline constexpr DispId CameraPositionAdd = 0x6003000f;
inline constexpr DispId CameraPositionSelect = 0x60030010;
inline constexpr DispId PrivateDrawCamera = 0x60030011;
inline constexpr DispId hWnd = 0x60030013;
inline constexpr DispId LoadURL = 0x60030014;
inline constexpr DispId PrivateChangeEtage = 0x60030016;
inline constexpr DispId Destroy = 0x60030019;
inline constexpr DispId PickedMeshGetInfo = 0x6003001a;
inline constexpr DispId PickedMeshGetMaterial = 0x6003001b;
inline constexpr DispId PickedMeshGetMeshBuilder = 0x6003001c;
// The arguments after X and Y reach KEVOR_3D::PickedMeshSetMaterial as one Args list, in the
// member table's order.
inline constexpr DispId PickedMeshSetMaterial = 0x6003001d;
inline constexpr DispId PrivateCreateMouse = 0x6003001e;
inline constexpr DispId LoadFile = 0x6003001f;
inline constexpr DispId LoadFrame = 0x60030020;
// Refresh and Render reach KEVOR_3D's inline Refresh and Render, which forward to RepaintView and
// RenderView.
inline constexpr DispId Refresh = 0x60030028;
inline constexpr DispId Render = 0x60030029;
inline constexpr DispId RenderAbort = 0x6003002a;
inline constexpr DispId ResetCamera = 0x6003002b;
inline constexpr DispId SaveAsPicture = 0x60030031;
inline constexpr DispId SaveAsFile = 0x60030032;
inline constexpr DispId ShowEditLightAngle = 0x60030033;
inline constexpr DispId ShowEditLightPower = 0x60030034;
inline constexpr DispId ShowEditCamera = 0x60030035;
inline constexpr DispId ShowEditRoom = 0x60030036;
inline constexpr DispId ShowEditTransparency = 0x60030037;
inline constexpr DispId ShowEditColor = 0x60030038;
inline constexpr DispId ShowEditLightColor = 0x60030039;
inline constexpr DispId ShowEditLensField = 0x6003003a;
inline constexpr DispId ShowInsertTextur = 0x6003003b;
inline constexpr DispId ShowInsertObject = 0x6003003c;
inline constexpr DispId ShowMessage = 0x6003003d;
inline constexpr DispId ShowRenderer = 0x6003003e;
inline constexpr DispId UpdateTextures = 0x6003003f;
inline constexpr DispId UpdateObjects = 0x60030040;
inline constexpr DispId Start = 0x60030054;
inline constexpr DispId PrivateCheckPanorama = 0x60030056;
inline constexpr DispId DownloadFile = 0x60030057;

// Events.
enum Event : int { evOnFileLoad = 1, evOnNewMapMode = 2, evOnEnableMoveMode = 3, evOnSwitchToPanorama = 4 };

}  // namespace kevor::View3DIds
