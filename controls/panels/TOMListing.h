// What the catalogue browser shows for one folder: a back item to the parent
// (except in the catalogue's root), the sub-folders, then one item per
// thumbnail with the catalogue file beside it. Paths are the program's
// Windows-style texts; the file system is reached through winfs, which finds
// ".BMP" beside ".bmp".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kevor::TOMListing {

// Item kinds, as ItemData reports them.
inline constexpr int32_t kBack = 0;
inline constexpr int32_t kFolder = 1;
inline constexpr int32_t kFile = 2;

inline constexpr const char* kThumbnailPattern = "*.THN";

struct Item {
  int32_t kind = kFile;
  std::string path;       // parent folder, sub-folder or catalogue file
  std::string caption;
  std::string thumbnail;  // file items: the picture file shown on the tile
  bool marked = false;    // file items: catalogue file missing, empty or unreadable
};

// A folder as a full path: separators made "\", "." and ".." resolved, no
// trailing "\" except on a root ("C:\", "\"); relative paths are taken from
// the current folder.
std::string FullPath(std::string_view folder);
// Parent of a full path; a root is its own parent.
std::string ParentFolder(std::string_view fullPath);

// The wildcard match of a file listing: "*" and "?", without regard to case;
// "*.*" matches every name.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// Names of the files of a folder that match the pattern, and full paths of
// its sub-folders, each sorted by name. Names starting with "." count as
// hidden and are left out, and so are names with a "|", which no drag text
// could carry.
std::vector<std::string> FileNames(std::string_view folder, std::string_view pattern);
std::vector<std::string> SubFolders(std::string_view folder);

// The catalogue file of a thumbnail: the last three characters of its path
// replaced by "BMP" (texture mode 0) or "DMO" (any other mode).
std::string CatalogueFile(std::string_view thumbnailPath, int32_t tomMode);
// Captions: ProperCase of the upper-cased folder name, or of the file name
// without its last four characters.
std::string FolderCaption(std::string_view folderPath);
std::string FileCaption(std::string_view fileName);
std::string BackCaption(int32_t languageCode);

// Whether `folder` is the root folder: equal without regard to case, so a
// trailing "\" on one side only makes them differ.
bool IsRoot(std::string_view folder, std::string_view rootFolder);

// The items of a folder in tile order.
std::vector<Item> List(std::string_view folder, std::string_view rootFolder, int32_t tomMode,
                       int32_t languageCode);

}  // namespace kevor::TOMListing
