// Reading a project file into the 3D control's record and scene: the chunk
// walk with pictures, meshes and tables, the model box and centring, and the
// placement of furnishing objects. The control adds the questions, panels,
// floor menu and downloads around these steps (ReadProjectFile.cpp); tests
// and the fuzz target run them on a record without a device.
#pragma once

#include "platform/fs/Beneath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "controls/project/ProjectBody.h"
#include "controls/view3d/KEVOR_3DRecord.h"
#include "platform/automation/Dispatch.h"
#include "platform/zlib/FileCodec.h"

namespace kevor {

class WorldObject;

namespace project {

// Error codes of a project that cannot be read.
inline constexpr int32_t kErrMissing = 1;  // missing or empty file
inline constexpr int32_t kErrShort = 2;    // body shorter than 100 bytes
inline constexpr int32_t kErrNoMesh = 3;   // no mesh chunk

struct ReadOptions {
  std::string workFolder;  // the control's "KV3DTMP", Windows-style
  // The furnishing question, asked when a 'j' chunk announces `count` groups.
  std::function<bool(int32_t count)> acceptFurnishing;
};

// What the chunk walk hands to the centring.
struct MeshEntry {
  std::shared_ptr<rm::Direct3DRMMeshBuilder> mesh;
  rm::D3DRMBOX box{};
  bool hasBox = false;  // an empty mesh (data that did not load) has none
  std::string name;
};
struct ReadState {
  std::vector<MeshEntry> meshes;  // mesh n is entry n - 1
  bool furnishingCentred = false;
  bool keptCentred = false;  // of the furnishing kept apart (declined)
};

// A project file inflated and walked, its parts not yet in any scene.
struct ProjectFileRead {
  zlibocx::ByteBuffer body;
  ProjectContents contents;  // pictures and meshes are views into `body`
};

// Inflates `path` into memory and walks its chunks (asking the furnishing
// question), touching neither a record nor the working folder, so that the
// shown scene stays until the file has proved to be a project. 0, or one of
// the error codes; a body without a mesh is an error here already.
int32_t ReadProject(const std::string& path, const ReadOptions& options, ProjectFileRead& read);

// Builds what a read file holds into the record: pictures as bitmaps in the
// working folder (emptied of the last project's first), one mesh per 'e'
// chunk, the project tables and the mesh overrides. The body is freed on
// return. 0, or kErrNoMesh when no mesh could be made.
int32_t BuildScene(KEVOR_3DRecord& r, ProjectFileRead read, const ReadOptions& options, ReadState& state);

// ReadProject, then BuildScene.
int32_t ReadChunks(KEVOR_3DRecord& r, const std::string& path, const ReadOptions& options, ReadState& state);

// Measures the model without its terrain, centres every mesh and table on
// the origin (the viewpoints only by the first move) and adds the meshes to
// ContentFrame.
void CentreModel(KEVOR_3DRecord& r, ReadState& state);

// The second move of the viewpoints: by half the model's size.
void CentreViewpoints(KEVOR_3DRecord& r);

// Text of a viewpoint in the list, and of a room within its floor (n from 1).
std::string ViewpointText(const CameraPositionRecord& v, int32_t j);
std::string RoomText(const RoomRecord& room, int32_t n);

// The local file of a furnishing group below the catalogue root; empty when
// its path would leave the root. GroupBeneath is the same name checked, for
// reading and writing it without following a link.
std::string GroupFile(const std::string& databasePath, const FurnishingGroup& g);
winfs::Beneath GroupBeneath(const std::string& databasePath, const FurnishingGroup& g);
// Whether a group's file may be fetched from the content server: beneath
// the catalogue's "OBJECTS" folder, an object file (".DMO"), its full name
// within the file system's limit.
bool FetchableGroup(const winfs::Beneath& file);
// Missing: shorter than 100 bytes, not a file, or not reached beneath the root.
bool CatalogueFileMissing(const winfs::Beneath& file);

// Before objects are placed into a project whose furnishing was declined:
// the file's groups join FurnishingGroups (not the scene), so that saving
// writes them with the new ones.
void TakeInKeptFurnishing(KEVOR_3DRecord& r);

// One placed object per instance of the group (up to its InstanceCount and
// the instances it holds), with clones of the loaded object in ContentFrame
// and its footprint. Instances without an Id get one.
void PlaceGroup(KEVOR_3DRecord& r, FurnishingGroup& g, const std::string& file, WorldObject& object);
// One placed object for one instance of the group, appended to PlacedObjects.
PlacedObject& PlaceInstance(KEVOR_3DRecord& r, const FurnishingGroup& g, FurnishingInstance& inst,
                            const std::string& file, WorldObject& object);

// The footprint of a placed object from the object's outline, or a
// rectangle of its size when the object has none.
void BuildFootprint(PlacedObject& p, const WorldObject& object);

// Saving: the model part of the loaded project file (ProjectFile) kept, the
// instances refreshed from the placed objects, new furnishing and override
// chunks behind it, compressed with `zip` and written over `name` through
// the platform's replacing write (flushed to disk, the file's mode kept).
// False, with `name` untouched, when the loaded body is shorter than 100
// bytes or its model has no mesh, or when the file cannot be written.
bool WriteProject(KEVOR_3DRecord& r, automation::Dispatch& zip, const std::string& name);

}  // namespace project
}  // namespace kevor
