// Save slots and the save file: paths, listing, writing through a temporary file, reading and
// checking a whole save before any of it is applied.
#include "core/save/SaveManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/save/SaveFile.h"
#include "core/screen/ScreenSettings.h"
#include "display/DirectDrawWindow.h"
#include "host/FileReplace.h"
#include "image/Draw.h"
#include "image/ImageCopy.h"
#include "platform/DebugLog.h"
#include "platform/Exception.h"

namespace Vorngen {

namespace fs = std::filesystem;

namespace {

// Three bytes with no terminator, so sizeof gives the exact length that is written and later
// compared.
constexpr char kSignature[3] = {'S', 'A', 'V'};
constexpr uint8_t kVersion = 1;
// Stored when Save gets a null description, as every quick save asked for that way does.
constexpr const char* kNoDescription = "temporaire";
constexpr CColor kNoThumbnail(0, 0, 0, 255);  // the picture of a slot without one
// Signature, version, record count, a description and a date of at most 255 bytes each, then
// the user block.
constexpr size_t kMaxHeaderBytes = 3 + 1 + 4 + (4 + kMaxSaveTextLength) * 2 + 3 + 4;

// Built on the first call, then shared by both images. Its four bytes a pixel are what the row
// sizes of width * 4 in the thumbnail code count on.
const CPixelFormat& ThumbnailFormat() {
  static const CPixelFormat format(kFormatA8R8G8B8);
  return format;
}

bool IsFrenchLanguage(int id) {
  return id == 1036 || id == 2060 || id == 4108 || id == 5132 || id == 6156;
}

// The pattern must hold a single int conversion. With "Save.%03d", 7 gives "Save.007"; the width
// is only a minimum, so 1000 would give four digits.
std::string Numbered(const std::string& folder, const char* pattern, int n) {
  char name[32];
  std::snprintf(name, sizeof name, pattern, n);
  return (fs::path(folder) / name).string();
}

// A file shorter than maxBytes is no error: bytes is cut to what was read, possibly to nothing,
// and the header parser then refuses it. False means only that the file could not be opened.
bool ReadFilePrefix(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.resize(maxBytes);
  bytes.resize(std::fread(bytes.data(), 1, maxBytes, file));
  std::fclose(file);
  return true;
}

}  // namespace

bool IsSafeProfile(const std::string& profile) {
  if (profile.empty() || profile == "." || profile == "..") return false;
  // The cast matters where char is signed: a byte of 0x80 or more, as in an accented UTF-8 name,
  // would otherwise be negative and be taken for a control character.
  for (const char c : profile)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

// Uses localtime_r, which fills the caller's structure instead of a buffer shared by the whole
// process.
std::tm CSaveServices::LocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// The first variable that is set and not empty decides, even when it is not French: LC_ALL=en_US
// with LANG=fr_FR gives 1033. These are the only two ids this default returns.
int CSaveServices::KeyboardLanguageId() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return std::strncmp(value, "fr", 2) == 0 ? 1036 : 1033;
  }
  return 1033;
}

CSaveManager::CSaveManager() = default;

// m_services is borrowed and is not deleted here.
CSaveManager::~CSaveManager() { FreeThumbnail(); }

// Adding 0.5 before the floor rounds to the nearest pixel: 0.1 x 768 = 76.8 becomes 77.3, then 77.
// The range of the result is left to Init to check.
bool CSaveManager::InitByScale(int slotCount, float scale) {
  const ScreenSettings settings = CurrentScreenSettings();
  const int width = static_cast<int>(std::floor(scale * settings.gameWidth + 0.5f));
  const int height = static_cast<int>(std::floor(scale * settings.gameHeight + 0.5f));
  return Init(slotCount, width, height);
}

// Both surfaces take the current screen format, so they have to be made again when the display is
// reset. It is all or nothing: when either one fails, both are destroyed and false is returned.
bool CSaveManager::CreateSurfaces() {
  const CPixelFormat format = CurrentScreenSettings().screenFormat;
  const unsigned w = static_cast<unsigned>(m_thumbnailWidth);
  const unsigned h = static_cast<unsigned>(m_thumbnailHeight);
  try {
    m_displaySurface.Initialize(w, h, format, kSurfaceVideoMemory);
    m_captureSurface.Initialize(w, h, format, kSurfaceVideoMemory);
    // Black until a thumbnail is captured or loaded: a save made before any capture holds it.
    ClearImage(m_displaySurface, kNoThumbnail);
    ClearImage(m_captureSurface, kNoThumbnail);
  } catch (const CException& e) {
    LogMessage("Erreur ( CSaveManager ) : Erreur création vignette : %s", e.what());
    m_displaySurface.Destroy();
    m_captureSurface.Destroy();
    return false;
  }
  return true;
}

void CSaveManager::ReleaseSurfaces() {
  m_displaySurface.Destroy();
  m_captureSurface.Destroy();
}

void CSaveManager::RestoreSurfaces() {
  // Before a valid size has been set there is nothing to bring back. CreateSurfaces also blackens
  // both surfaces, so the picture has to be copied in after it.
  if (m_thumbnailWidth <= 0 || m_thumbnailHeight <= 0 || !CreateSurfaces()) return;
  if (m_currentImage.LevelStart() == nullptr) return;
  // m_currentImage outlives ReleaseSurfaces and holds the last picture captured or loaded. It goes
  // back to the display surface once a thumbnail has been loaded, else to the capture surface; the
  // other one stays black.
  CDirectDrawSurface& shown = m_thumbnailLoaded != 0 ? m_displaySurface : m_captureSurface;
  if (shown.pitch != 0) CopyImage(shown, m_currentImage);
}

// Run this before Save for the save to hold the present screen: WriteThumbnail takes its pixels
// from the capture surface. A pitch of 0 stands for a surface that does not exist.
bool CSaveManager::CaptureThumbnail() {
  CDirectDrawSurface& back = BackBufferSurface;
  if (back.pitch == 0 || m_captureSurface.pitch == 0) return false;
  // Right and bottom edges are inclusive, hence the -1: a thumbnail 160 wide covers columns 0 to
  // 159.
  Blit(m_captureSurface, CIntRect(0, 0, m_thumbnailWidth - 1, m_thumbnailHeight - 1), back,
       CIntRect(0, 0, static_cast<int>(back.width) - 1, static_cast<int>(back.height) - 1),
       DDBLT_WAIT);
  // This copy is what RestoreSurfaces uses after the surfaces have been released.
  CopyImage(m_currentImage, m_captureSurface);
  return true;
}

void CSaveManager::DrawThumbnail(int x, int y, CDirectDrawSurface& target) {
  if (m_thumbnailLoaded == 0 || m_displaySurface.pitch == 0 || target.pitch == 0) return;
  const int tw = static_cast<int>(target.width), th = static_cast<int>(target.height);
  // x = 0 selects the stretched mode and y is then ignored, so an unscaled thumbnail cannot be
  // placed exactly at the left edge.
  if (x == 0) {
    Blit(target, CIntRect(0, 0, tw - 1, th - 1), m_displaySurface,
         CIntRect(0, 0, m_thumbnailWidth - 1, m_thumbnailHeight - 1), DDBLT_WAIT);
    return;
  }
  // Unscaled: the part that lies on the target.
  const CClipRect clip =
      IntersectRects(CIntRect(x, y, x + m_thumbnailWidth - 1, y + m_thumbnailHeight - 1),
                     CIntRect(0, 0, tw - 1, th - 1));
  if (!clip.notEmpty) return;
  // The source rectangle is the clipped one moved back by (x, y). At x = -10 a thumbnail 160 wide
  // covers target columns 0 to 149 and is read from its own columns 10 to 159.
  const CIntRect& d = clip.rect;
  Blit(target, d, m_displaySurface, CIntRect(d.left - x, d.top - y, d.right - x, d.bottom - y),
       DDBLT_WAIT);
}

// Whatever an earlier call created is freed before the new size is checked, so after a failure the
// old pictures are gone as well. slotCount is only stored.
bool CSaveManager::Init(int slotCount, int width, int height) {
  m_slotCount = slotCount;
  m_thumbnailWidth = width;
  m_thumbnailHeight = height;
  FreeThumbnail();
  // The upper limit also bounds the pixel buffer: 4096 x 4096 x 4 bytes is 64 MiB.
  if (width <= 0 || height <= 0 || width > kMaxThumbnailSide || height > kMaxThumbnailSide) {
    LogMessage("Erreur ( CSaveManager \\ Init ) : taille de vignette invalide (%d x %d) !", width,
               height);
    return false;
  }
  const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  if (!CreateSurfaces() || !m_fileImage.Create(w, h, ThumbnailFormat()) ||
      !m_currentImage.Create(w, h, ThumbnailFormat())) {
    FreeThumbnail();
    return false;
  }
  ClearImage(m_fileImage, kNoThumbnail);
  ClearImage(m_currentImage, kNoThumbnail);
  // Room for one whole picture ahead of the first read. ReadThumbnailPixels still sets the size
  // itself, so nothing depends on this capacity.
  m_pendingThumbnail.reserve(static_cast<size_t>(w) * h * 4);
  return true;
}

// Init calls this before anything has been created and again after a partial creation, so each
// Destroy has to accept a picture that does not exist.
void CSaveManager::FreeThumbnail() {
  ReleaseSurfaces();
  m_fileImage.Destroy();
  m_currentImage.Destroy();
}

// "game/data" gives "game/data/../Users", then "game/Users". The path is worked out as text only,
// so the folder need not exist and symbolic links are not followed.
std::string UsersFolderBeside(const std::string& dataRoot) {
  return (fs::path(dataRoot) / ".." / "Users").lexically_normal().string();
}

// Without services the root is empty and the path is relative to the working directory. With no
// profile set, the result is the Users folder itself.
std::string CSaveManager::ProfileFolder() const {
  const std::string root = m_services != nullptr ? m_services->DataRoot() : std::string();
  return (fs::path(UsersFolderBeside(root)) / m_profile).lexically_normal().string();
}

// Takes the number in the file name, which can differ from the position in the listing once a file
// has been skipped; PathForSave turns one into the other. The range is not checked here.
std::string CSaveManager::SlotPath(int slot) const {
  return Numbered(ProfileFolder(), "Save.%03d", slot);
}

// The quick save sits with the profile's saves: the install folder may be read-only.
std::string CSaveManager::QuickSavePath() const {
  return (fs::path(ProfileFolder()) / "Save.tmp").lexically_normal().string();
}

std::string CSaveManager::PathForSave(int slot) const {
  if (!IsValidSlot(slot)) return std::string();
  if (slot <= -2) return TemporarySavePath(slot, 0);
  if (slot == kQuickSaveSlot) return QuickSavePath();
  // A listed slot keeps the file the listing found for it, whatever number that file has.
  if (static_cast<size_t>(slot) < m_paths.size()) return m_paths[static_cast<size_t>(slot)];
  // Beyond the listing, numbered on from the first number the listing found free, so that a new
  // save never takes the file of a save it skipped.
  const int number = slot + m_firstFreeNumber - static_cast<int>(m_paths.size());
  // With files 0, 1 and 2 listed and an invalid 3 skipped, three paths are listed and the first
  // free number is 4: slot 3 saves to 3 + 4 - 3 = 4. Slot 999 would get 1000, past the last listed
  // number, so the path is empty.
  return number > kMaxListedSlot ? std::string() : SlotPath(number);
}

// Slot -2 gives "Save002.tmp". The user value plays no part here but is passed for overrides; Save
// and Load call this directly with the real value, while PathForSave only has 0 to give.
std::string CSaveManager::TemporarySavePath(int slot, int /*userValue*/) const {
  return Numbered(ProfileFolder(), "Save%03d.tmp", -slot);
}

// Outside the listing, value is left untouched.
bool CSaveManager::ListedUserValue(int slot, int& value) const {
  if (slot < 0 || static_cast<size_t>(slot) >= m_userValues.size()) return false;
  value = m_userValues[static_cast<size_t>(slot)];
  return true;
}

bool CSaveManager::ReadFileBytes(const std::string& path, uint64_t maxBytes,
                                 std::vector<uint8_t>& bytes) {
  std::error_code error;
  // The size is checked before any memory is taken for the content. A missing file ends here too,
  // through the error code.
  const uintmax_t size = fs::file_size(path, error);
  if (error) return false;
  if (size > maxBytes) {
    LogMessage("Erreur ( CSaveManager ) : fichier de sauvegarde trop grand : %s", path.c_str());
    return false;
  }
  if (!ReadFilePrefix(path, static_cast<size_t>(size), bytes)) return false;
  // A short read, from an I/O error or a file that shrank after its size was taken, counts as a
  // failure.
  return bytes.size() == size;
}

bool CSaveManager::WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code error;
  const fs::path target(path);
  // The error is not looked at: if the folder could not be made, the replacement below fails and
  // reports its own reason.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
  std::string reason;
  if (!host::ReplaceFile(
          path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
          &reason)) {
    LogMessage("Erreur ( CSaveManager \\ Save ) : écriture impossible : %s (%s)", path.c_str(),
               reason.c_str());
    return false;
  }
  return true;
}

// The day comes first for French keyboards, the month first otherwise: the fifth of March reads
// 05/03 or 03/05. tm_mon counts from 0 and tm_year from 1900, hence the additions.
std::string CSaveManager::FormatDate(bool seconds) {
  const std::tm t = m_services != nullptr ? m_services->LocalTime() : std::tm{};
  const bool french = m_services != nullptr && IsFrenchLanguage(m_services->KeyboardLanguageId());
  const int first = french ? t.tm_mday : t.tm_mon + 1;
  const int second = french ? t.tm_mon + 1 : t.tm_mday;
  char text[64];
  if (seconds) {
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", first, second,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  } else {
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", first, second, t.tm_year + 1900,
                  t.tm_hour, t.tm_min);
  }
  return text;
}

// The result points into the manager: the next call overwrites it, so copy it to keep it.
const char* CSaveManager::FormatCurrentTime() {
  const std::string text = FormatDate(false);
  std::snprintf(m_timeText, sizeof m_timeText, "%s", text.c_str());
  return m_timeText;
}

// A name registered twice keeps its first type. The map is sorted, so records are written in name
// order, not in the order of registration. The type is not checked until WriteRecords, where an
// unknown one makes the save fail.
bool CSaveManager::AddEntry(const char* name, int type) {
  if (name == nullptr) return false;
  return m_entries.emplace(name, type).second;
}

// Slot 0 gives an empty text because Enumerate lists it without reading its header. The pointer
// lasts only until the next Enumerate; past the listing the result is null.
const char* CSaveManager::GetSlotDescription(uint32_t index) const {
  return index < m_descriptions.size() ? m_descriptions[index].c_str() : nullptr;
}

bool CSaveManager::GetUserValue(int /*slot*/, int& /*value*/) { return false; }

// ---- writing -----------------------------------------------------------------------------

bool CSaveManager::Save(int slot, const char* description, int userValue) {
  if (m_services == nullptr) return false;
  if (!IsValidSlot(slot)) {
    LogMessage("Erreur ( CSaveManager \\ Save ) : emplacement %d invalide !", slot);
    return false;
  }
  std::string path;
  // A temporary slot goes first, so it keeps its own file even without a description. For any
  // other slot a null description means the quick save, whatever number was passed.
  if (slot <= -2) {
    path = TemporarySavePath(slot, userValue);
  } else if (description == nullptr) {
    path = QuickSavePath();
    // The slot is changed as well as the path, so that the test for slot >= 0 below leaves the
    // thumbnail out, as Load expects of a quick save.
    slot = kQuickSaveSlot;
  } else {
    path = PathForSave(slot);
  }

  // The whole save is built in memory and the disk is touched only by the last call, so a failure
  // on the way leaves the existing file as it was.
  CMemorySaveOutput out;
  out.Write(kSignature, sizeof kSignature);
  WriteSaveByte(out, kVersion);
  // The count written next is provisional, because an inventory entry makes one record per object.
  // Three entries, one of them an inventory of four objects, make 2 + 4 = 6 records; the true
  // count is patched in here.
  const size_t countOffset = out.Size();
  WriteSaveInt32(out, static_cast<int32_t>(m_entries.size()));
  std::string text = description != nullptr ? description : kNoDescription;
  // Cut rather than refused, which also keeps the header within kMaxHeaderBytes, the only part
  // that Enumerate and IsSlotEmpty read.
  if (text.size() > kMaxSaveTextLength) text.resize(kMaxSaveTextLength);
  if (!WriteSaveText(out, text) || !WriteSaveText(out, FormatDate(true))) return false;
  if (WritesUserValue()) WriteSaveUserBlock(out, userValue);
  // Only numbered slots carry a picture. Nothing in the file says so: Load decides by the same
  // slot >= 0 test, and the two must stay in step.
  if (slot >= 0 && !WriteThumbnail(out)) return false;
  const int count = WriteRecords(out);
  if (count < 0) {
    LogMessage("Erreur ( CSaveManager \\ Save ) : Erreur écriture des enregistrements !");
    return false;
  }
  out.PatchInt32(countOffset, count);
  return WriteFileReplacing(path, out.Bytes());
}

// Stops at the first failure with -1 and leaves what it had written in the output; Save then drops
// the whole buffer.
int CSaveManager::WriteRecords(CSaveOutput& file) {
  if (m_services == nullptr) return -1;
  int count = 0;
  for (const auto& [name, type] : m_entries) {
    const char* n = name.c_str();
    bool ok = true;
    switch (type) {
      case kSaveRecordNumber: {
        float value = 0.0f;
        uint32_t bits = 0;
        ok = m_services->GetGlobalFloat(n, value);
        // The float is stored as its bit pattern, not converted: 1.0 is written as 0x3F800000.
        std::memcpy(&bits, &value, sizeof bits);
        ok = ok && WriteSaveByte(file, kSaveRecordNumber) && WriteSaveText(file, name) &&
             WriteSaveInt32(file, static_cast<int32_t>(bits));
        ++count;
        break;
      }
      case kSaveRecordString: {
        std::string value;
        ok = m_services->GetGlobalString(n, value) && WriteSaveByte(file, kSaveRecordString) &&
             WriteSaveText(file, name) && WriteSaveText(file, value);
        ++count;
        break;
      }
      case kSaveRecordBoolean: {
        bool value = false;
        ok = m_services->GetGlobalBool(n, value) && WriteSaveByte(file, kSaveRecordBoolean) &&
             WriteSaveText(file, name) && WriteSaveByte(file, value ? 1 : 0);
        ++count;
        break;
      }
      case kSaveRecordInventory:
        // The enumeration keeps its position in the services: true starts it again, false moves
        // on. Each object becomes a record under its own name; the name of the entry is not
        // written, and an empty list adds no record.
        for (const char* object = m_services->EnumObjectNames(true); ok && object != nullptr;
             object = m_services->EnumObjectNames(false)) {
          ok = WriteSaveByte(file, kSaveRecordInventory) && WriteSaveText(file, object);
          ++count;
        }
        break;
      case kSaveRecordScriptBlock:
        // Only the type byte is written here; everything after it, the table's name included, is
        // up to SaveGlobalArray.
        ok = WriteSaveByte(file, kSaveRecordScriptBlock) && m_services->SaveGlobalArray(file, n);
        ++count;
        break;
      default:
        LogMessage("Erreur ( CSaveManager \\ WriteRecords ) : type %d inconnu pour %s !", type, n);
        return -1;
    }
    if (!ok) return -1;
  }
  return count;
}

bool CSaveManager::WriteThumbnail(CSaveOutput& file) {
  if (!WriteSaveInt32(file, m_thumbnailWidth) || !WriteSaveInt32(file, m_thumbnailHeight)) {
    return false;
  }
  // Without an image there are no pixels to write, which agrees with the size just written only
  // when a side is 0.
  if (m_fileImage.LevelStart() == nullptr) return m_thumbnailWidth == 0 || m_thumbnailHeight == 0;
  // Without a capture surface the file image is written as it stands: black after Init, or the
  // picture last loaded.
  if (m_captureSurface.pitch != 0) CopyImage(m_fileImage, m_captureSurface);
  {
    CImageLockScope lock;
    lock.Add(m_fileImage, CImage::kLockRead);
    // Rows are written one at a time, so the file holds width * 4 bytes a row with no padding, the
    // layout that ShowThumbnail copies back.
    const size_t rowBytes = static_cast<size_t>(m_fileImage.width) * 4;
    for (uint32_t y = 0; y < m_fileImage.height; ++y) {
      if (!file.Write(m_fileImage.Row(static_cast<int>(y)), rowBytes)) return false;
    }
  }
  // The picture just saved is the one shown.
  if (m_captureSurface.pitch != 0 && m_displaySurface.pitch != 0) {
    Blit(m_displaySurface, m_captureSurface, DDBLT_WAIT);
  }
  return true;
}

// ---- reading -----------------------------------------------------------------------------

bool CSaveManager::ReadHeaderFields(CMemorySaveInput& in, Header& header) const {
  char signature[3];
  uint8_t version = 0;
  if (!in.Read(signature, sizeof signature) ||
      std::memcmp(signature, kSignature, sizeof kSignature) != 0) {
    LogMessage("Erreur ( CSaveManager ) : signature de sauvegarde invalide !");
    return false;
  }
  // The fields must be read in the order Save writes them, since nothing in between marks where
  // one starts.
  if (!ReadSaveByte(in, version) || !ReadSaveInt32(in, header.recordCount) ||
      !ReadSaveText(in, header.description, "description") ||
      !ReadSaveText(in, header.date, "date")) {
    return false;
  }
  bool present = false;
  if (!ReadSaveUserBlock(in, present, header.userValue)) return false;
  // A save without a user block is still valid; -1 stands for the absent value, as in the listing.
  if (!present) header.userValue = -1;
  return true;
}

// Fills only m_pendingThumbnail. The images and surfaces stay as they are, so a load that is
// refused later has not changed the picture on show.
bool CSaveManager::ReadThumbnailPixels(CSaveInput& in) {
  int32_t width = 0, height = 0;
  if (!ReadSaveThumbnailSize(in, width, height)) return false;
  // The images are not re-created: any other size, larger or smaller, is refused.
  if (width != m_thumbnailWidth || height != m_thumbnailHeight) {
    LogMessage(
        "Erreur ( CSaveManager \\ ReadThumbnail ) : taille de vignette %d x %d au lieu de "
        "%d x %d !",
        width, height, m_thumbnailWidth, m_thumbnailHeight);
    return false;
  }
  // The size now equals the manager's own, so the file has no say in how much is allocated. The
  // casts come before the product so that it is not computed in int.
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  m_pendingThumbnail.resize(bytes);
  return in.Read(m_pendingThumbnail.data(), bytes);
}

// Call only after ReadThumbnailPixels has succeeded: the copy takes height rows of width * 4 bytes
// from the pending buffer without checking its size.
void CSaveManager::ShowThumbnail() {
  if (m_fileImage.LevelStart() != nullptr) {
    CImageLockScope lock;
    lock.Add(m_fileImage, CImage::kLockWrite);
    const size_t rowBytes = static_cast<size_t>(m_fileImage.width) * 4;
    for (uint32_t y = 0; y < m_fileImage.height; ++y) {
      std::memcpy(m_fileImage.Row(static_cast<int>(y)), m_pendingThumbnail.data() + y * rowBytes,
                  rowBytes);
    }
    // The write lock has to end before the image is read as the source of the copies.
    lock.Release();
    CopyImage(m_currentImage, m_fileImage);
    if (m_displaySurface.pitch != 0) CopyImage(m_displaySurface, m_fileImage);
  }
  m_thumbnailLoaded = 1;
}

bool CSaveManager::ReadThumbnail(CSaveInput& file) {
  if (!ReadThumbnailPixels(file)) return false;
  ShowThumbnail();
  return true;
}

bool CSaveManager::Load(int slot, int userValue) {
  if (m_services == nullptr) return false;
  if (!IsValidSlot(slot)) {
    LogMessage("Erreur ( CSaveManager \\ Load ) : emplacement %d invalide !", slot);
    return false;
  }
  // Enumerate must have listed a numbered slot before it can be loaded. Past the listing
  // PathForSave would name the file of a new save, not an existing one.
  if (slot >= 0 && static_cast<size_t>(slot) >= m_paths.size()) return false;
  const std::string path = slot <= -2 ? TemporarySavePath(slot, userValue) : PathForSave(slot);
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, kMaxSaveFileBytes, bytes)) return false;
  if (LoadFromMemory(bytes.data(), bytes.size(), slot >= 0)) return true;
  LogMessage("Erreur ( CSaveManager \\ Load ) : sauvegarde refusée : %s", path.c_str());
  return false;
}

// The state is kept here, not when the record is staged, so it includes what earlier records of
// the same load have changed. Undoing them last to first therefore leads back to the start.
bool CKeptStateRecord::Apply() {
  m_undo = m_keep();
  return m_undo != nullptr && m_apply();
}

// m_undo is null when nothing could be kept; the effect did not run then, and there is nothing to
// restore.
void CKeptStateRecord::Rollback() {
  if (m_undo) m_undo->Restore();
  m_undo.reset();
}

// Works in three passes: read and stage everything, validate everything, then apply in order. The
// game's state is first changed in the third pass, where a failure is undone by the rollbacks.
bool CSaveManager::LoadFromMemory(const uint8_t* data, size_t size, bool withThumbnail) {
  m_staged.clear();
  m_stagedInventory = nullptr;
  if (m_services == nullptr) return false;
  CMemorySaveInput in(data, size);
  Header header;
  bool ok = ReadHeaderFields(in, header) && (!withThumbnail || ReadThumbnailPixels(in));
  // A record takes at least its type byte, so a count above the bytes left cannot be true: 11
  // records announced with 10 bytes left are refused before the loop.
  if (ok && (header.recordCount < 0 || static_cast<size_t>(header.recordCount) > in.Remaining())) {
    LogMessage("Erreur ( CSaveManager \\ Load ) : nombre d'enregistrements invalide (%d) !",
               header.recordCount);
    ok = false;
  }
  for (int32_t i = 0; ok && i < header.recordCount; ++i) {
    // Still needed after the check above, because records longer than one byte can use up the data
    // before the announced count is reached.
    if (in.Remaining() == 0) {
      LogMessage("Erreur ( CSaveManager \\ Load ) : %d enregistrements annoncés, %d présents !",
                 header.recordCount, i);
      ok = false;
      break;
    }
    const int type = ReadRecord(in);
    if (type <= 0 || !HandlesRecordType(type)) {
      // -1 means the record could not be read and there is no type to report; 0 or a type that is
      // not handled is named first.
      if (type >= 0) {
        LogMessage("Erreur ( CSaveManager \\ Load ) : type d'enregistrement %d inconnu !", type);
      }
      LogMessage("Erreur ( CSaveManager \\ Load ) : enregistrement %d illisible !", i);
      ok = false;
    }
  }
  // Taken out before anything runs: an effect may start another load.
  std::vector<std::unique_ptr<CStagedRecord>> staged;
  // The swap also empties m_staged when reading failed, so no effect of a refused save is left for
  // the next load.
  staged.swap(m_staged);
  // It points to a list owned by a staged record, which is destroyed when this call returns.
  m_stagedInventory = nullptr;
  if (!ok) return false;
  std::vector<uint8_t> thumbnail;
  // The pixels are taken out for the same reason as the records: a load started by an effect would
  // overwrite them. They go back just before they are shown.
  thumbnail.swap(m_pendingThumbnail);
  for (const auto& record : staged) {
    if (!record->Validate()) {
      LogMessage("Erreur ( CSaveManager \\ Load ) : sauvegarde refusée, rien n'est chargé !");
      return false;
    }
  }
  for (size_t applied = 0; applied < staged.size(); ++applied) {
    if (staged[applied]->Apply()) continue;
    // Starts with the record that failed, since it may have run half-way. A failure at index 2
    // starts i at 3 and rolls back 2, 1 and 0; testing before the decrement keeps the unsigned
    // index from passing below zero.
    for (size_t i = applied + 1; i-- > 0;) staged[i]->Rollback();
    LogMessage("Erreur ( CSaveManager \\ Load ) : chargement échoué, rien n'est changé !");
    return false;
  }
  m_pendingThumbnail.swap(thumbnail);
  if (withThumbnail) ShowThumbnail();
  return true;
}

// Changes nothing in the game: each effect is a lambda that runs later, from Apply. The lambdas
// hold their own copies of the record's fields because the record is gone by then.
int CSaveManager::ReadRecord(CSaveInput& file) {
  SaveRecord record;
  if (m_services == nullptr || !ReadSaveRecord(file, record)) return -1;
  CSaveServices* services = m_services;
  // Keeps the global the record sets.
  auto keepGlobal = [services, name = record.name] { return services->KeepGlobals(name.c_str()); };
  switch (record.type) {
    case kSaveRecordNumber:
      StageRecord(std::make_unique<CKeptStateRecord>(
          keepGlobal, [services, name = record.name, value = record.number] {
            return services->SetGlobalFloat(name.c_str(), value);
          }));
      break;
    case kSaveRecordString:
      StageRecord(std::make_unique<CKeptStateRecord>(
          keepGlobal, [services, name = record.name, value = std::move(record.text)] {
            return services->SetGlobalString(name.c_str(), value.c_str());
          }));
      break;
    case kSaveRecordBoolean:
      StageRecord(std::make_unique<CKeptStateRecord>(
          keepGlobal, [services, name = record.name, value = record.flag] {
            return services->SetGlobalBool(name.c_str(), value);
          }));
      break;
    case kSaveRecordInventory:
      // The first inventory record stages the single effect for the whole list, at its own place
      // in the order; later ones only add a name. The lambdas share ownership of the list, so the
      // plain pointer is good for as long as the record sits in m_staged.
      if (m_stagedInventory == nullptr) {
        // The list the load's inventory records make, whole, in their order.
        auto names = std::make_shared<std::vector<std::string>>();
        m_stagedInventory = names.get();
        StageRecord(std::make_unique<CKeptStateRecord>(
            [services] { return services->KeepInventory(); },
            [services, names] {
              if (services->ReplaceInventory(*names)) return true;
              LogMessage("Erreur ( CSaveManager \\ Load ) : inventaire refusé !");
              return false;
            },
            [services, names] {
              for (const std::string& name : *names) {
                if (services->HasInventoryItem(name.c_str())) continue;
                LogMessage("Erreur ( CSaveManager \\ Load ) : objet %s introuvable !",
                           name.c_str());
                return false;
              }
              return true;
            }));
      }
      // Adding names after staging works because the lambdas read the shared list only when they
      // run, by which time it is complete.
      m_stagedInventory->push_back(std::move(record.name));
      break;
    case kSaveRecordScriptBlock:
      // The scripts may change any global while they read their table.
      StageRecord(
          std::make_unique<CKeptStateRecord>([services] { return services->KeepGlobals(nullptr); },
                                             [services, block = std::move(record.block)] {
                                               return services->LoadGlobalArray(block);
                                             }));
      break;
    // Nothing is staged for another type, but it is still returned, so the caller can refuse it or
    // a derived reader can go on to read its payload.
    default:
      break;
  }
  return record.type;
}

// Shows the picture of a listed save without loading its records, so it serves as a preview. The
// whole file is read because the pixels lie beyond the header prefix.
bool CSaveManager::ReadHeader(int slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= m_paths.size()) {
    // A slot outside the listing hides the picture shown before; when nothing at all is listed, it
    // stays.
    if (!m_paths.empty()) m_thumbnailLoaded = 0;
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(m_paths[static_cast<size_t>(slot)], kMaxSaveFileBytes, bytes)) return false;
  CMemorySaveInput in(bytes);
  Header header;
  return ReadHeaderFields(in, header) && ReadThumbnail(in);
}

// Empty here means that no readable header was found, so an invalid slot, a missing file and a
// damaged header all give true. The records are not checked: false does not promise that the save
// will load.
bool CSaveManager::IsSlotEmpty(int slot) {
  std::string path;
  if (!IsValidSlot(slot)) {
    LogMessage("Erreur ( CSaveManager \\ IsSlotEmpty ) : emplacement %d invalide !", slot);
    return true;
  }
  // Temporary and quick saves are looked up on disk directly. Slot 0 needs its own flag because
  // Enumerate lists it whether or not its file exists; that flag, like the listing, dates from the
  // last Enumerate.
  if (slot < 0) {
    path = PathForSave(slot);
  } else if ((slot == 0 && m_slot0Exists == 0) || m_paths.empty() ||
             static_cast<size_t>(slot) >= m_paths.size()) {
    return true;
  } else {
    path = m_paths[static_cast<size_t>(slot)];
  }
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(path, kMaxHeaderBytes, bytes)) return true;
  CMemorySaveInput in(bytes);
  Header header;
  return !ReadHeaderFields(in, header);
}

bool CSaveManager::SetProfile(const std::string& profile) {
  if (!IsSafeProfile(profile)) {
    LogMessage("Erreur ( CSaveManager \\ SetProfile ) : profil invalide !");
    return false;
  }
  // The listing is not touched: slots already listed keep the paths of the profile enumerated last
  // until Enumerate runs again.
  m_profile = profile;
  return true;
}

bool CSaveManager::Enumerate(const char* profile) {
  // The three lists run in parallel, one element per listed slot, and must be cleared and extended
  // together. Clearing comes before the check, so a refused profile leaves an empty listing.
  m_descriptions.clear();
  m_paths.clear();
  m_userValues.clear();
  m_slot0Exists = 0;
  m_firstFreeNumber = 0;
  if (profile == nullptr || !IsSafeProfile(profile)) {
    LogMessage("Erreur ( CSaveManager \\ Enumerate ) : profil invalide !");
    m_profile.clear();
    return false;
  }
  m_profile = profile;
  const std::string first = SlotPath(0);
  std::error_code error;
  m_slot0Exists = fs::is_regular_file(first, error) ? 1 : 0;
  // Slot 0 takes its place even without a file, so the numbered saves found below start at index
  // 1.
  m_descriptions.emplace_back();
  m_paths.push_back(first);
  m_userValues.push_back(-1);
  // The first missing number ends the search: with files 1, 2 and 4 only 1 and 2 are listed, and 3
  // is the first free number.
  for (int n = 1; n <= kMaxListedSlot; ++n) {
    // Set ahead of the tests so that a skipped file, or the end of the loop at 999, leaves the
    // number after it; the two breaks set it back to n.
    m_firstFreeNumber = n + 1;
    const std::string path = SlotPath(n);
    std::vector<uint8_t> bytes;
    if (!ReadFilePrefix(path, kMaxHeaderBytes, bytes)) {
      m_firstFreeNumber = n;
      break;
    }
    CMemorySaveInput in(bytes);
    Header header;
    if (!ReadHeaderFields(in, header)) {
      LogMessage("Erreur ( CSaveManager \\ Enumerate ) : sauvegarde invalide : %s", path.c_str());
      // After a skip, positions and numbers part: with 2 invalid and 3 valid, slot 2 is the file
      // "Save.003".
      if (SkipsInvalidSaves()) continue;
      // The number of the invalid file counts as free here, so the next new save replaces that
      // file.
      m_firstFreeNumber = n;
      break;
    }
    m_descriptions.push_back(header.description);
    m_paths.push_back(path);
    m_userValues.push_back(header.userValue);
  }
  return true;
}

}  // namespace Vorngen
