// One catalogue 3D object in memory: the meshes of a ".DMO" file in a frame
// of their own, with their textures, the object's box, nominal size and
// floor-plan outline. Callers take scaled and turned copies of the meshes
// for the scene and release the object.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "controls/project/ObjectFile.h"
#include "platform/fs/Beneath.h"
#include "platform/rm/Direct3DRM.h"
#include "platform/rm/Direct3DRMFrame.h"
#include "platform/rm/TextureImage.h"

namespace kevor {

class WorldObject {
 public:
  WorldObject();
  ~WorldObject();
  WorldObject(const WorldObject&) = delete;
  WorldObject& operator=(const WorldObject&) = delete;

  int32_t Etage() const { return Etage_; }
  void SetEtage(int32_t eNummer) { Etage_ = eNummer; }

  // Reads the object file; every texture copy raises XCounter by one. A file
  // that is missing or cannot be inflated leaves an object without meshes.
  void Load(const std::string& FileName, int32_t& XCounter);
  // The same for a file a project names: read from `from`, beneath its root
  // and without following a link; FileName is what File() then tells.
  void Load(const std::string& FileName, int32_t& XCounter, const winfs::Beneath& from);

  int32_t MLinieCount() const { return static_cast<int32_t>(MLinie_.size()); }
  // Line nIndex (from 1); the arguments stay unchanged outside 1..MLinieCount.
  void GetMLinie(int32_t nIndex, int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2) const;

  const std::string& Name() const { return Name_; }
  void SetName(std::string nText) { Name_ = std::move(nText); }
  const std::string& File() const { return File_; }
  void SetFile(std::string nText) { File_ = std::move(nText); }
  int32_t AppData() const { return AppData_; }
  void SetAppData(int32_t nData) { AppData_ = nData; }
  int32_t Price() const { return Price_; }
  void SetPrice(int32_t nValue) { Price_ = nValue; }
  const std::string& Description() const { return Description_; }
  void SetDescription(std::string nValue) { Description_ = std::move(nValue); }

  void AddObject(std::shared_ptr<rm::Direct3DRMFrame> nObject) { ObjectFrame_ = std::move(nObject); }
  void Clear();
  rm::D3DRMBOX GetBox() const { return ObjectBox_; }
  std::shared_ptr<rm::Direct3DRMFrame> GetObject() const { return ObjectFrame_; }

  // A new frame without parent holding copies of the meshes scaled to BBox
  // and turned by WI (radians), centred on x = z = 0 with its base at y = 0.
  std::shared_ptr<rm::Direct3DRMFrame> GetClone(const rm::D3DRMBOX& BBox, float WI);
  // Adds scaled copies turned by Pa (degrees) at (pX, pY, PZ) to DFrame,
  // which is created when empty.
  void GetCloneEx(std::shared_ptr<rm::Direct3DRMFrame>& DFrame, const rm::D3DRMBOX& BBox, float pX, float pY,
                  float PZ, float Pa);

  float OriginalSizeX() const { return Size_.SizeX / 100; }
  float OriginalSizeY() const { return Size_.SizeY / 100; }
  float OriginalSizeZ() const { return Size_.SizeZ / 100; }
  // Whether the nominal size is finite and positive on every axis; a drop
  // takes nothing else.
  bool OriginalSizeUsable() const;

  // The folder of the working files (the control's "KV3DTMP"); unset, the
  // one under AppPath.
  void SetWorkFolder(std::string folder) { WorkFolder_ = std::move(folder); }

 private:
  struct Picture {
    std::string fileName;    // the kind-1 name as a file takes it; empty when refused
    std::string unpackName;  // the whole kind-1 name, once its copy is written
    std::string copyPath;    // the copy in the working folder, which names its texture
    std::span<const uint8_t> bytes;                // during Load
    std::shared_ptr<const rm::TextureImage> image;  // decoded on first use
  };
  std::string WorkFolder() const;
  // Load with the file read from `input` (a Linux path).
  void LoadFrom(const std::string& input, const std::string& FileName, int32_t& XCounter);
  static std::shared_ptr<const rm::TextureImage> Image(Picture& p);
  void ApplyFaceTexture(rm::Direct3DRMMeshBuilder& mesh, std::vector<Picture>& pictures, size_t usable,
                        const std::shared_ptr<rm::Direct3DRMMaterial>& material);
  // Per-axis factors from the object's extent to BBox's; an axis without extent stays unscaled.
  rm::D3DVECTOR ScaleFactors(const rm::D3DRMBOX& BBox) const;

  std::shared_ptr<rm::Direct3DRM> D3DRM_;
  std::string Name_;
  std::shared_ptr<rm::Direct3DRMFrame> ObjectFrame_;
  rm::D3DRMBOX ObjectBox_{};
  int32_t Etage_ = 0;
  int32_t AppData_ = 0;
  std::string File_;
  int32_t Price_ = 0;
  std::string Description_;
  ObjectSizeRecord Size_;
  std::optional<ObjectInfoRecord> Info_;
  std::vector<OutlineLine> MLinie_;
  std::string WorkFolder_;
};

}  // namespace kevor
