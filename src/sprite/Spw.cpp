// The calls on SPW panorama sprites, and the cache of decoded SPW faces and SPR frames: pixels
// already in the target's format, kept between frames within a byte budget, least recently used
// out first.
#include <unordered_map>

#include "sprite/SprLocal.h"

using namespace sprlib;

namespace sprlib {
namespace {

// Draws, measures and hit-tests the faces of SPW sprites, and keeps decoded pictures so that
// repeated draws skip the decoding. Draw, Zone and Spw_Collision start with OpenSpw, which checks
// the sprite and finds the face's block and position. Draw then picks the target, clips, and
// paints what CachedPicture returns, while the other two need neither target nor cache. The single
// cache is shared by all callers, and its budget here is 33,554,432 bytes.
constexpr size_t kCacheBudget = size_t{32} << 20;

// The serial beside the address separates sprites that occupy the same memory in turn. The target
// is a kind, not a layout, so pictures made for an earlier screen format remain until they are
// evicted or flushed.
struct Key {
  const void* sprite;
  uint32_t serial;
  int32_t frame;
  uint8_t face;
  uint8_t target;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    uint64_t h = reinterpret_cast<uintptr_t>(k.sprite) * 0x9E3779B97F4A7C15ull;
    // The frame goes through uint32_t so that a negative one could not spread its sign bits over
    // the serial in the upper half.
    h ^= (uint64_t{k.serial} << 32 | static_cast<uint32_t>(k.frame)) + 0x632BE59BD9B4E019ull +
         (h << 6) + (h >> 2);
    h ^= uint64_t{k.face} << 8 | k.target;
    return static_cast<size_t>(h);
  }
};
struct Entry {
  Decoded decoded;
  uint64_t lastUse = 0;
  // The amount this entry added to Cache::total; the same amount must be taken off when it leaves.
  size_t footprint = 0;
};

// The total must stay equal to the sum of the entries' footprints, so each change to an entry's
// buffers has to be booked.
struct Cache {
  std::unordered_map<Key, Entry, KeyHash> entries;
  size_t total = 0;
  uint64_t clock = 0;

  // Scans all entries, passing over keep, and returns end() when no other entry exists.
  decltype(entries)::iterator Oldest(const Key* keep) {
    auto oldest = entries.end();
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if ((!keep || !(it->first == *keep)) &&
          (oldest == entries.end() || it->second.lastUse < oldest->second.lastUse))
        oldest = it;
    return oldest;
  }
};
Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

// The reference holds until a later call evicts or reuses the entry, or until FlushCache, so paint
// from it at once.
const Decoded& CachedPicture(const Sheet& sheet, const Block& block, int frame, int face,
                             TargetKind target, bool rows) {
  Cache& cache = TheCache();
  const Key key{sheet.base, sheet.serial, frame, static_cast<uint8_t>(face),
                static_cast<uint8_t>(target)};
  auto it = cache.entries.find(key);
  if (it == cache.entries.end()) {
    // Over the budget the oldest entry's node and buffers serve the new face.
    decltype(cache.entries)::node_type node;
    if (cache.total >= kCacheBudget && !cache.entries.empty()) {
      // Extracting the node is what allows its key to be changed; a key inside the map is const.
      node = cache.entries.extract(cache.Oldest(nullptr));
      cache.total -= node.mapped().footprint;
      node.key() = key;
    }
    it = node.empty() ? cache.entries.emplace(key, Entry()).first
                      : cache.entries.insert(std::move(node)).position;
    Entry& entry = it->second;
    // The whole face is decoded, not just its visible part, so that the entry serves any later
    // clipping.
    Decode(sheet, block, GetTarget(target), 0, block.height, entry.decoded);
    entry.decoded.pixels16.shrink_to_fit();  // decoded once: keep only the opaque pixels
    entry.decoded.pixels32.shrink_to_fit();
    entry.footprint = entry.decoded.Footprint();
    cache.total += entry.footprint;
    // The new entry is protected through its key, as its lastUse is not stamped yet and could look
    // oldest. The size test lets one picture larger than the budget stay alone, and ensures that
    // Oldest finds something to remove.
    while (cache.total > kCacheBudget && cache.entries.size() > 1) {
      auto oldest = cache.Oldest(&key);
      cache.total -= oldest->second.footprint;
      cache.entries.erase(oldest);
    }
  }
  Entry& entry = it->second;
  if (rows && entry.decoded.rowOpaque.empty()) {
    FillRows(entry.decoded);
    // The row buffers made the entry larger, so its old footprint is swapped for the new one in
    // the total.
    cache.total -= entry.footprint;
    entry.footprint = entry.decoded.Footprint();
    cache.total += entry.footprint;
  }
  entry.lastUse = ++cache.clock;
  return entry.decoded;
}

void FlushCache() {
  Cache& cache = TheCache();
  cache.entries.clear();
  cache.total = 0;
}

size_t CacheEntryCount() { return TheCache().entries.size(); }

}  // namespace sprlib

namespace {

// With the sprite and the face checked first, a failure of SpwFace can only mean the frame.
int OpenSpw(const void* sprite, int frame, int face, Sheet& sheet, Block& block, int32_t& x,
            int32_t& y) {
  if (!OpenSheet(sprite, sheet) || !sheet.spw) return kSprErrSprite;
  if (face < 0 || face >= sprfile::kFaceCount) return kSprErrArgument;
  return SpwFace(sheet, frame, face, block, x, y) ? kSprOk : kSprErrFrame;
}

int Zone(const void* sprite, const SprSurface* surface, int frame, int face, SprZone* zone) {
  if (!surface || !zone) return kSprErrArgument;
  Sheet sheet;
  Block block;
  int32_t x = 0, y = 0;
  if (int r = OpenSpw(sprite, frame, face, sheet, block, x, y)) return r;
  WriteZone(Visible(*surface, x, y, block.width, block.height), zone);
  return kSprOk;
}

int Draw(const void* sprite, const SprSurface* surface, int dx, int dy, int frame, int face,
         Paint paint) {
  if (!surface) return kSprErrArgument;
  Sheet sheet;
  Block block;
  int32_t x = 0, y = 0;
  if (int r = OpenSpw(sprite, frame, face, sheet, block, x, y)) return r;
  const TargetKind kind = paint == Paint::kTexture ? TextureTarget(sheet) : kTargetScreen;
  const Target& target = GetTarget(kind);
  // Must come before decoding, which would take a size of 0 for a 32-bit format.
  if (!target.bytes) return kSprErrNotReady;
  // Widened before adding, so that large offsets cannot overflow.
  const int64_t left = int64_t{x} + dx, top = int64_t{y} + dy;
  const Rect visible = Visible(*surface, left, top, block.width, block.height);
  // A face out of view counts as success and is neither decoded nor cached.
  if (visible.Empty()) return kSprOk;
  // No rows are requested because this path only paints opaque or texture; the alpha of 31 is read
  // by blending alone.
  PaintDecoded(CachedPicture(sheet, block, frame, face, kind, false), target, *surface, visible,
               left, top, paint, 31);
  return kSprOk;
}

}  // namespace

int Spw_Aff(const void* sprite, const SprSurface* surface, int frame, int face) {
  return Draw(sprite, surface, 0, 0, frame, face, Paint::kOpaque);
}

int Spw_AffTexture(const void* sprite, const SprSurface* texture, int x, int y, int frame,
                   int face) {
  return Draw(sprite, texture, x, y, frame, face, Paint::kTexture);
}

int Spw_Getz(const void* sprite, const SprSurface* surface, int frame, int face, SprZone* zone) {
  return Zone(sprite, surface, frame, face, zone);
}

int Spw_zonetexture(const void* sprite, const SprSurface* surface, int frame, int face,
                    SprZone* zone) {
  return Zone(sprite, surface, frame, face, zone);
}

// The point is in the same coordinates as the face's position and is not clipped to a surface.
// Errors also give 0, like a miss.
int Spw_Collision(const void* sprite, const int32_t point[2], int frame, int face) {
  if (!point) return 0;
  Sheet sheet;
  Block block;
  int32_t x = 0, y = 0;
  if (OpenSpw(sprite, frame, face, sheet, block, x, y)) return 0;
  return OpaqueAt(sheet, block, int64_t{point[0]} - x, int64_t{point[1]} - y) ? 1 : 0;
}

void Spw_FlushComp() { FlushCache(); }
