// Metafile and icon handles: 32-bit values from tables, as the platform's
// calls expect them, and the calls that take them.
#pragma once

#include <memory>

#include "platform/base/WinTypes.h"
#include "platform/pictures/IconCodec.h"
#include "platform/pictures/Metafile.h"

namespace pictures {

win32::HMETAFILE AddMetafileHandle(std::shared_ptr<const Metafile> metafile);
std::shared_ptr<const Metafile> GetMetafile(win32::HMETAFILE handle);  // null when unknown
win32::BOOL DeleteMetaFile(win32::HMETAFILE handle);
// Plays the metafile into the DC as it stands (mapping, objects, modes).
win32::BOOL PlayMetaFile(win32::HDC dc, win32::HMETAFILE handle);

win32::HICON AddIconHandle(std::shared_ptr<const IconSet> icon);
std::shared_ptr<const IconSet> GetIconSet(win32::HICON handle);
win32::BOOL DestroyIcon(win32::HICON handle);
// The image best fitting cx by cy (0 takes the standard 32), drawn at that
// size with its transparent parts left alone.
win32::BOOL DrawIconEx(win32::HDC dc, int x, int y, win32::HICON icon, int cx, int cy);

}  // namespace pictures
