// The mesh-heavy bench case: the generated furnished house walked and
// written by the 3D control's render hand-off, and the same triangles,
// lights and camera described to the peer.
#pragma once

#include <string>
#include <string_view>

#include "SceneWriter.h"

// Writes the house's pictures into `dir` and returns the scene body (groups,
// lights, camera) as the hand-off writes it, with the meshes of the house in
// drawing order until at least `triangles` triangles.
std::string ExportHouse(const std::string& dir, size_t triangles);

// Describes the hand-off's scene body to the writer: textures, triangle
// lists, lights and camera, on both sides. Returns false on text it does not
// know.
bool DescribeExport(SceneWriter& w, std::string_view body);
