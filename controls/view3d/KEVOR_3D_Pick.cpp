// Picking the mesh under a pixel of the view, reading its name, data and
// material, and changing the material of the project's own meshes with the
// change recorded as the mesh's override.
#include "controls/services/Mod_Global.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/RmDispatch.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"

namespace kevor {

using widgets::Try;

namespace {

// A name after StripNull and Trim, used both for meshes and for textures.
std::string MeshName(const rm::Direct3DRMObject& o) { return text::Trim(Mod_Global::StripNull(o.GetName())); }

// True only for a mesh builder that exists and has at least one face.
bool HasFaces(const std::shared_ptr<rm::Direct3DRMMeshBuilder>& mb) { return mb && mb->GetFaceCount() > 0; }

// Returns 0 when the face cannot be fetched.
rm::D3DCOLOR FaceColour(rm::Direct3DRMMeshBuilder& mb, uint32_t index) {
  std::shared_ptr<rm::Direct3DRMFace> face;
  if (!rm::SUCCEEDED(mb.GetFace(index, face)) || !face) return 0;
  return face->GetColor();
}

}  // namespace

// Returns nullopt when there is no viewport or the point lies outside the control. Otherwise it
// returns a Picked whose hit is false when nothing is picked. On a hit the mesh may still be null,
// when the visual is not a mesh builder.
std::optional<KEVOR_3D::Picked> KEVOR_3D::PickAt(float X, float Y) {
  if (!RMViewport) return std::nullopt;
  if (!(X >= 0 && X <= ScaleWidth() && Y >= 0 && Y <= ScaleHeight())) return std::nullopt;
  Picked p;
  // A coordinate that CheckedToI4 cannot convert gives the empty Picked, not nullopt.
  const auto x = text::CheckedToI4(X), y = text::CheckedToI4(Y);
  std::shared_ptr<rm::Direct3DRMPickedArray> picks;
  if (!x || !y || !rm::SUCCEEDED(RMViewport->Pick(*x, *y, picks)) || !picks) return p;
  std::shared_ptr<rm::Direct3DRMVisual> visual;
  std::shared_ptr<rm::Direct3DRMFrameArray> frames;
  rm::D3DRMPICKDESC desc;
  if (!rm::SUCCEEDED(picks->GetPick(0, visual, frames, desc)) || !visual) return p;
  p.hit = true;
  visual->QueryMeshBuilder(p.mesh);
  p.face = desc.ulFaceIdx;
  return p;
}

// Fills the name and AppData only for a picked mesh with faces. The view is rendered on every path
// except a point outside the control.
bool KEVOR_3D::PickedMeshGetInfo(float X, float Y, std::string& nMeshName, int32_t& nMeshData) {
  const auto p = PickAt(X, Y);
  if (!p) return false;
  bool ok = false;
  if (HasFaces(p->mesh)) {
    nMeshData = p->mesh->GetAppData();
    nMeshName = MeshName(*p->mesh);
    ok = true;
  }
  RenderView();
  return ok;
}

bool KEVOR_3D::PickedMeshGetMaterial(float X, float Y, int32_t& nMeshColor, std::string& nMeshTextureName,
                                     std::shared_ptr<rm::Direct3DRMTexture>& nMeshTexture) {
  const auto p = PickAt(X, Y);
  if (!p || !HasFaces(p->mesh)) return false;
  // A face index beyond the mesh's face count falls back to face 0.
  const uint32_t index = p->face < p->mesh->GetFaceCount() ? p->face : 0;
  std::shared_ptr<rm::Direct3DRMFace> face;
  // If the face cannot be read, the result is true and the outputs are left untouched.
  if (!rm::SUCCEEDED(p->mesh->GetFace(index, face)) || !face) return true;
  nMeshColor = static_cast<int32_t>(face->GetColor());
  // Cleared first, so an untextured face yields a null texture and an empty name.
  nMeshTexture.reset();
  face->GetTexture(nMeshTexture);
  nMeshTextureName = nMeshTexture ? MeshName(*nMeshTexture) : std::string();
  return true;
}

bool KEVOR_3D::PickedMeshGetMeshBuilder(float X, float Y, std::shared_ptr<rm::Direct3DRMMeshBuilder>& MB) {
  // Outside the control nothing is picked and MB stays untouched.
  const auto p = PickAt(X, Y);
  if (!p) return false;
  if (p->hit) MB = p->mesh;
  return HasFaces(MB);
}

// The optional arguments after X and Y, as the member table passes them:
// nUseTexture, nTexture, nUseColorOLE, nColorOLE, nUseColorRGBA, nColorRed,
// nColorGreen, nColorBlue, nColorAlpha, nAlphaOnly, nNoImportedObject,
// nReturnText, nTexturePath (argument 2 onwards).
bool KEVOR_3D::PickedMeshSetMaterial(float X, float Y, automation::Args& a) {
  const auto p = PickAt(X, Y);
  if (!p || !HasFaces(p->mesh)) return false;
  rm::Direct3DRMMeshBuilder& mesh = *p->mesh;
  // AppData -2 is refused. When nReturnText (argument 12) is set, the refusal text is written to
  // argument 13.
  const int32_t k = mesh.GetAppData();
  if (k == -2 && a.boolean(12)) {
    a.set(13, automation::Variant(std::string(
                  Mod_Global::LanguageCode == 1
                      ? "3D-objects couldn't be edited by this software. Instead choose another objects from the large "
                        "object-library."
                      : "3D-Ausstattungsobjekte k\u00f6nnen in diesem Programm nicht bearbeitet werden. W\u00e4hlen Sie "
                        "bitte stattdessen bei Bedarf ein anderes Objekt aus der umfangreichen Objektbibliothek "
                        "aus.")));
    return false;
  }
  // Only meshes with AppData of 1 or more are edited, and never one named BOUNDINGBOX, whatever
  // its case.
  if (k < 1) return false;
  if (text::UCase(MeshName(mesh)) == "BOUNDINGBOX") return false;
  // Face 0's colour before any change; a texture change records it, and the OLE branch keeps its
  // alpha.
  const rm::D3DCOLOR present = FaceColour(mesh, 0);
  // A change is recorded only when k lies within MeshOverrideCount and the table has that entry;
  // otherwise the mesh changes without a record.
  MeshOverride* override = k <= MeshOverrideCount && MeshOverrides.Has(k) ? &MeshOverrides[k] : nullptr;

  if (a.boolean(2)) {
    const auto texture = rm::FromVariant<rm::Direct3DRMTexture>(a[3]);
    if (texture) {
      mesh.SetTexture(texture);
      if (override) {
        override->Changed = 1;
        override->TexturePath = a.str(14);
        override->Color = static_cast<int32_t>(present);
      }
    }
  }
  if (a.boolean(4)) {
    // The OLE colour's red and blue bytes are swapped into D3DCOLOR order. OLE pure red reads as
    // "blue" here and becomes the red channel; alpha stays as before.
    const auto ole = static_cast<rm::D3DCOLOR>(a.i4(5));
    const rm::D3DCOLOR colour = rm::D3DRMCreateColorRGBA(rm::D3DRMColorGetBlue(ole), rm::D3DRMColorGetGreen(ole),
                                                         rm::D3DRMColorGetRed(ole), rm::D3DRMColorGetAlpha(present));
    mesh.SetColor(colour);
    if (override) {
      override->Changed = 1;
      override->Color = static_cast<int32_t>(colour);
    }
  }
  if (a.boolean(6)) {
    float red = a.r4(7), green = a.r4(8), blue = a.r4(9);
    const float alpha = a.r4(10);
    if (a.boolean(11)) {
      // With nAlphaOnly, face 0 is read again after any OLE change in the same call, so only the
      // alpha from argument 10 is new.
      const rm::D3DCOLOR now = FaceColour(mesh, 0);
      red = rm::D3DRMColorGetRed(now), green = rm::D3DRMColorGetGreen(now), blue = rm::D3DRMColorGetBlue(now);
    }
    const rm::D3DCOLOR colour = rm::D3DRMCreateColorRGBA(red, green, blue, alpha);
    mesh.SetColor(colour);
    if (override) {
      override->Changed = 1;
      override->Color = static_cast<int32_t>(colour);
    }
  }
  // True once an editable mesh was found, even when no change was asked for.
  return true;
}

}  // namespace kevor
