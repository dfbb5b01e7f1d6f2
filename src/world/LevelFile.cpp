// Checked reads of level-file fields.
#include "world/LevelFile.h"

#include "core/Core.h"
#include "platform/DebugLog.h"

namespace Vorngen {

CFileManager& LevelFile::Files() { return CCore::GetInstance()->GetFileManager(); }

bool LevelFile::Int32(FileHandle file, int32_t& value) {
  return Files().Read(file, &value, 4) == 4;
}

bool LevelFile::Float(FileHandle file, float& value) { return Files().Read(file, &value, 4) == 4; }

bool LevelFile::Byte(FileHandle file, uint8_t& value) { return Files().Read(file, &value, 1) == 1; }

bool LevelFile::Vector(FileHandle file, C3DVector& value) {
  return Float(file, value.x) && Float(file, value.y) && Float(file, value.z);
}

bool LevelFile::String(FileHandle file, std::string& value) {
  return Files().ReadString(file, value);
}

int LevelFile::BytesLeft(FileHandle file) {
  const int at = Files().Tell(file);
  const int size = Files().GetSize(file);
  return at < 0 || size < at ? -1 : size - at;
}

bool LevelFile::Count(FileHandle file, int32_t& count, int minBytes, const char* what) {
  if (!Int32(file, count)) return false;
  const int left = BytesLeft(file);
  if (count < 0 || left < 0 || static_cast<int64_t>(count) * minBytes > left) {
    LogMessage("Erreur( LevelFile \\ Count ) : nombre de %s invalide (%d) !\n", what, count);
    return false;
  }
  return true;
}

}  // namespace Vorngen
