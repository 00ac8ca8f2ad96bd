/*
 * Builds the generated house, writes its pictures into the folder and walks its meshes into render
 * organizers until the triangle budget is met, then writes the scene text the hand-off produces
 * from them. DescribeExport reads that same text back word by word through Words and replays
 * textures, triangle lists, lights and camera into a SceneWriter. At the end it swaps the writer's
 * own body for the exported text, so our renderer reads the hand-off's text as written while the
 * peer gets the replayed scene. ExportHouse's result is the input DescribeExport expects.
 */
#include "HouseExport.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "../render_export/NamedTextures.h"
#include "../rm/HouseScene.h"
#include "controls/render_export/RenderSceneText.h"
#include "controls/render_export/RenderSceneWalk.h"
#include "platform/text/Strings.h"

std::string ExportHouse(const std::string& dir, size_t triangles) {
  std::shared_ptr<rm::Direct3DRM> d3drm;
  rm::Direct3DRMCreate(d3drm);
  bench::HouseScene house = bench::BuildHouse(*d3drm);
  // Every texture a picture in the working folder.
  bench::NameTextures(house, [&](const std::string& name) { WriteBmp(dir + "/" + name); });
  // The white picture is written as well, beside every picture the house names.
  WriteBmp(dir + "/" + kevor::kWhitePictureName);

  // Placed objects turned and moved as they stand, as the control walks them.
  kevor::RenderSceneWalk walk([](const std::string&) { return true; }, 0xFFB3B3B3u);
  size_t walked = 0;
  for (const auto& [frame, mesh] : house.meshes) {
    // The budget is tested before a mesh is added, so the last mesh can overshoot: with 99,500
    // triangles walked and a 1,000-triangle mesh next, the walk ends at 100,500.
    if (walked >= triangles) break;
    std::shared_ptr<rm::Direct3DRMFrame> parent;
    frame->GetParent(parent);
    rm::D3DVECTOR offset{}, facing{0, 0, 1}, up{0, 1, 0};
    double angle = 0;
    // Frames without a parent or hung straight under the scene keep zero offset and angle; the
    // others take position and facing relative to their parent.
    if (parent && parent != house.scene) {
      frame->GetPosition(parent, offset);
      frame->GetOrientation(parent, facing, up);
      // Only the turn about the vertical axis is kept: facing (0,0,1) gives 0, (1,0,0) gives π/2.
      angle = std::atan2(static_cast<double>(facing.x), static_cast<double>(facing.z));
    }
    walk.AddMesh(*mesh, angle, offset);
    walked += static_cast<size_t>(walk.Organizers().back().Mesh().Count());
  }
  kevor::RenderSceneInputs in;
  in.width = 1024;
  in.height = 768;
  in.ambient = 0xFFB3B3B3u;
  in.sun = 0xFFE6E6E6u;
  in.light = {5, 30, -10};  // the sun above the open house
  in.camera = {-20, 4, -20};
  in.target = {-10, 2.2f, -10};
  in.pictureFolder = dir + "/";
  std::string body;
  kevor::AppendSceneBody(body, walk.Organizers(), in);
  return body;
}

namespace {

// The hand-off's words, one at a time, keywords in capitals.
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}
  // Skips whitespace and takes the next run of non-space characters. raw_ keeps that slice as
  // written, for file names, while w gets an upper-case copy for keyword tests.
  bool next(std::string& w) {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (pos_ >= text_.size()) return false;
    size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    raw_ = text_.substr(start, pos_ - start);
    w = text::AsciiUpper(raw_);
    return true;
  }
  std::string raw() const { return std::string(raw_); }
  // A missing word, or one with trailing characters such as "1.5X", clears ok_ for good. "1.5X"
  // still returns 1.5. Callers carry on, and the flag is only checked once the whole body is read.
  double number() {
    std::string w;
    if (!next(w)) {
      ok_ = false;
      return 0;
    }
    char* end = nullptr;
    double v = std::strtod(w.c_str(), &end);
    if (end == w.c_str() || *end) ok_ = false;
    return v;
  }
  V3 vector() {
    // Separate statements fix the reading order as x, y, then z.
    double x = number(), y = number();
    return {x, y, number()};
  }
  bool ok() const { return ok_; }

 private:
  std::string_view text_, raw_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

bool DescribeExport(SceneWriter& w, std::string_view body) {
  Words in(body);
  Material m;
  std::string word;
  while (in.next(word)) {
    if (word == "DEFTEXTURE:") {
      // m carries over between sections: every later triangle list starts from the last texture,
      // and only DEFAULT resets it.
      while (in.next(word) && word != ":END") {
        if (word == "DEFAULT") {
          m = Material{};
        } else if (word == "IMAGE:") {
          // Expects BMP, then a file name kept in its original case, then the :END that closes the
          // image.
          if (!in.next(word) || word != "BMP" || !in.next(word)) return false;
          m.image = in.raw();
          if (!in.next(word) || word != ":END") return false;
        } else if (word == "COLOR") {
          m.colour = in.vector();
        } else if (word == "AMBIENT") {
          m.ambient = in.number();
        } else if (word == "DIFFUSE") {
          m.diffuse = in.number();
        } else if (word == "REFLECT") {
          // A vector is read to use up three numbers, but only its first component is kept; FILTER
          // below works the same way.
          m.reflect = in.vector().x;
        } else if (word == "FILTER") {
          m.filter = in.vector().x;
        } else if (word == "IOR") {
          m.ior = in.number();
        } else if (word == "LIGHTDISABLED") {  // its colour as it is: no light falls on it
          m.diffuse = 0;
          m.phong = 0;
        } else {
          return false;
        }
      }
    } else if (word == "TRIANGLELIST:" || word == "TRIANGLE:") {
      // A copy, so NOSHADOW touches only this mesh and not the texture later lists inherit.
      Material mesh = m;
      bool uv = false;
      w.beginMesh();
      if (!in.next(word)) return false;
      // Each pass reads one triangle and the word after it. TEXCOORD adds six numbers and then
      // reads one more word.
      while (word == "CORNERS") {
        V3 a = in.vector(), b = in.vector(), c = in.vector();
        if (!in.next(word)) return false;
        if (word == "TEXCOORD") {
          double t[6];
          for (double& x : t) x = in.number();
          w.triangle(a, b, c, t);
          uv = true;
          if (!in.next(word)) return false;
        } else {
          w.triangle(a, b, c);
        }
      }
      if (word == "NOSHADOW") {
        mesh.noShadow = true;
        if (!in.next(word)) return false;
      }
      if (word != ":END") return false;
      // Texture coordinates pick uv mapping; a picture without them is laid flat. Neither applies
      // without a picture.
      mesh.uvImage = uv && !mesh.image.empty();
      mesh.planarImage = !uv && !mesh.image.empty();
      w.endMesh(mesh);
    } else if (word == "LIGHT:") {
      V3 at, colour;
      bool global = false;
      while (in.next(word) && word != ":END") {
        if (word == "LOCATION") at = in.vector();
        else if (word == "COLOR" || word == "GLOBAL") colour = in.vector(), global = word == "GLOBAL";
        else return false;
      }
      w.light(at, colour, global);
    } else if (word == "CAMERA:") {
      // Without ASPECT the camera gets height 3 and distance 5 from the default 4 3 5.
      V3 at, view, aspect{4, 3, 5};
      while (in.next(word) && word != ":END") {
        if (word == "LOCATION") at = in.vector();
        else if (word == "VIEWPOINT") view = in.vector();
        else if (word == "ASPECT") aspect = in.vector();
        else return false;
      }
      w.camera(at, view, aspect.y, aspect.z);
    } else {
      return false;
    }
  }
  if (!in.ok()) return false;
  // Only reached with the whole body understood; the writer's own output becomes its globals
  // followed by this text.
  w.setOursBody(body);
  return true;
}
