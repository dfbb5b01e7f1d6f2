// Checked reads of level-file fields through the engine core's file manager: little-endian
// numbers and length-prefixed strings, each failing on a cut file, and record counts bounded by
// the bytes that remain.
#pragma once

#include <cstdint>
#include <string>

#include "core/files/FileManager.h"
#include "render3d/3DVector.h"

namespace Vorngen {

struct LevelFile {
  static CFileManager& Files();
  static bool Int32(FileHandle file, int32_t& value);
  static bool Float(FileHandle file, float& value);
  static bool Byte(FileHandle file, uint8_t& value);
  static bool Vector(FileHandle file, C3DVector& value);
  static bool String(FileHandle file, std::string& value);
  // Bytes between the position and the end; -1 when the file cannot tell.
  static int BytesLeft(FileHandle file);
  // A count of records of at least minBytes bytes each; false, logged with what names the
  // records, for a negative count or one that the bytes left cannot hold.
  static bool Count(FileHandle file, int32_t& count, int minBytes, const char* what);
};

}  // namespace Vorngen
