// Fixture writer of SPR and SPW sprite files.
#include "authoring/SpriteWriter.h"

#include <map>

namespace authoring {

using namespace sprfile;

namespace {

// Builds SPR and SPW sprite files in memory, whole or damaged in one chosen way. BuildSpr and
// BuildSpw first check the pictures and gather the palette, then write the header, the palette and
// a blank frame table, and append the encoded blocks while filling in their entries. An entry
// takes its offset from the current size of the output, so it must be made before its block is
// appended. Layout notes where the blocks landed, and Damage uses it last to set the total size
// and spoil a field. An empty string means the fixture was refused.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Overwrites four bytes in place, lowest first; they must already exist, as nothing is grown here.
void Set32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Pixels are either stored or skipped: alpha 128 and above counts as opaque, and the alpha value
// itself is not written.
bool Opaque(uint32_t argb) { return (argb >> 24) >= 128; }

// The pixel count must match the sides because EncodePicture indexes rows by width without
// checking. A 0 x 0 picture without pixels passes.
bool Storable(const SpritePicture& p) {
  return p.width >= 0 && p.height >= 0 && static_cast<uint32_t>(p.width) <= kMaxSide &&
         static_cast<uint32_t>(p.height) <= kMaxSide &&
         p.pixels.size() == static_cast<size_t>(p.width) * p.height;
}

// Gives each distinct opaque colour an index in order of first appearance, shared by all the
// pictures of a file. Transparent pixels take no entry, as their runs store no colour.
struct Palette {
  std::map<uint32_t, uint8_t> index;
  bool full = false;
  void Add(const SpritePicture& p) {
    for (uint32_t argb : p.pixels) {
      if (!Opaque(argb)) continue;
      const uint32_t rgb = argb & 0xFFFFFF;
      if (index.count(rgb)) continue;
      // Tested after the lookup, so a full palette still accepts colours it already holds; only a
      // further new one sets the flag that makes the builders refuse.
      if (index.size() == kPaletteEntries) {
        full = true;
        return;
      }
      // The size is read before the insertion, so the first colour gets index 0.
      index.emplace(rgb, static_cast<uint8_t>(index.size()));
    }
  }
  // Entry i lies at byte 4 * i as blue, green, red, 0; unused entries stay zero, so the palette's
  // size is fixed.
  void Write(std::string& out) const {
    std::string entries(kPaletteSize, '\0');
    for (const auto& [rgb, i] : index) Set32(entries, 4u * i, rgb);
    out += entries;
  }
};

// Row offsets then rows of runs; with extraPixel the first row covers width + 1 pixels.
std::string EncodePicture(const SpritePicture& p, const Palette* palette, bool extraPixel) {
  std::string rows;
  std::vector<uint32_t> rowAt;
  for (int y = 0; y < p.height; ++y) {
    // Counted from the start of the rows for now; the offset table's own size is added once all
    // rows are done.
    rowAt.push_back(static_cast<uint32_t>(rows.size()));
    const uint32_t* row = p.pixels.data() + static_cast<size_t>(y) * p.width;
    const int width = p.width + (extraPixel && y == 0 ? 1 : 0);
    // The extra pixel repeats the last one, so that it lengthens the row's last run.
    auto pixel = [&](int x) { return row[x < p.width ? x : p.width - 1]; };
    auto opaqueAt = [&](int x) { return Opaque(pixel(x)); };
    for (int x = 0; x < width;) {
      const bool opaque = opaqueAt(x);
      int n = 1;
      while (x + n < width && n < static_cast<int>(kMaxRun) && opaqueAt(x + n) == opaque) ++n;
      // One byte holds the opaque flag and the length less one: five opaque pixels give kOpaqueRun
      // | 4, followed by their colours. A transparent run is this byte alone. Stretches longer
      // than kMaxRun go on in another run.
      rows += static_cast<char>((opaque ? kOpaqueRun : 0) | (n - 1));
      if (opaque) {
        for (int i = 0; i < n; ++i) {
          const uint32_t rgb = pixel(x + i) & 0xFFFFFF;
          // The palette must have been filled from this same picture, or at() throws.
          if (palette) {
            rows += static_cast<char>(palette->index.at(rgb));
          } else {
            rows += static_cast<char>(rgb & 0xFF);
            rows += static_cast<char>((rgb >> 8) & 0xFF);
            rows += static_cast<char>((rgb >> 16) & 0xFF);
          }
        }
      }
      x += n;
    }
  }
  std::string block;
  const uint32_t table = 4u * static_cast<uint32_t>(p.height);
  // Stored offsets count from the start of the block: with 3 rows the table takes 12 bytes, so the
  // first row is at 12.
  for (uint32_t at : rowAt) Put32(block, table + at);
  return block + rows;
}

// Positions Damage needs, filled in while the blocks are appended. Without a block hasBlock stays
// false and the block positions mean nothing.
struct Layout {
  std::string bytes;
  uint32_t countAt = kFrameCountAt;
  size_t tableAt = 0;
  size_t firstEntryOffsetAt = 0;  // the offset field of the first non-empty block's entry
  size_t firstBlockAt = 0;
  size_t firstBlockLength = 0;
  size_t lastBlockAt = 0;
  size_t lastBlockLength = 0;
  bool hasBlock = false;
};

// Header and palette; the frame table and blocks are appended by the callers.
std::string Header(const char* magic, bool indexed, uint32_t frames) {
  std::string out(magic, 4);
  Put16(out, kVersion);
  Put16(out, indexed ? kColorIndexed : kColorDirect);
  Put32(out, frames);
  Put32(out, 0);  // total size, set at the end
  Put32(out, 0);
  Put32(out, 0);
  return out;
}

// The total size is set first, for undamaged files too. Any damage needs a block to exist, even
// one that touches only the header; otherwise the result is empty.
std::string Damage(Layout layout, SpriteDamage damage) {
  std::string& b = layout.bytes;
  Set32(b, kTotalSizeAt, static_cast<uint32_t>(b.size()));
  if (damage == SpriteDamage::kNone) return b;
  if (!layout.hasBlock) return std::string();
  switch (damage) {
    case SpriteDamage::kNone:
      break;
    case SpriteDamage::kTruncated:
      // Cuts the last block in half (10 bytes keep 5) and sets the total size again, so that the
      // header agrees with the shortened file.
      b.resize(layout.lastBlockAt + layout.lastBlockLength / 2);
      Set32(b, kTotalSizeAt, static_cast<uint32_t>(b.size()));
      break;
    case SpriteDamage::kOffsetPastEnd:
      Set32(b, layout.firstEntryOffsetAt, static_cast<uint32_t>(b.size()) + 16);
      break;
    case SpriteDamage::kCountTooLarge:
      Set32(b, kFrameCountAt, 0x10000000u);
      break;
    case SpriteDamage::kBadMagic:
      b[0] = 'X';
      break;
    case SpriteDamage::kBadVersion:
      b[4] = static_cast<char>(kVersion + 1);
      break;
    case SpriteDamage::kSizeMismatch:
      Set32(b, kTotalSizeAt, static_cast<uint32_t>(b.size()) + 1);
      break;
    case SpriteDamage::kRowPastBlock:
      // A block begins with its first row's offset, which now points one byte beyond the block's
      // length.
      Set32(b, layout.firstBlockAt, static_cast<uint32_t>(layout.firstBlockLength) + 1);
      break;
    case SpriteDamage::kRunPastRow:
      break;  // made by the encoder
    case SpriteDamage::kBlockOverTable:
      // The entry's offset now leads to the frame table itself.
      Set32(b, layout.firstEntryOffsetAt, static_cast<uint32_t>(layout.tableAt));
      break;
  }
  return b;
}

}  // namespace

const char* SpriteDamageName(SpriteDamage damage) {
  switch (damage) {
    case SpriteDamage::kNone:
      return "none";
    case SpriteDamage::kTruncated:
      return "truncated";
    case SpriteDamage::kOffsetPastEnd:
      return "offset past end";
    case SpriteDamage::kCountTooLarge:
      return "count too large";
    case SpriteDamage::kBadMagic:
      return "bad magic";
    case SpriteDamage::kBadVersion:
      return "bad version";
    case SpriteDamage::kSizeMismatch:
      return "size mismatch";
    case SpriteDamage::kRowPastBlock:
      return "row past block";
    case SpriteDamage::kRunPastRow:
      return "run past row";
    case SpriteDamage::kBlockOverTable:
      return "block over table";
  }
  return "?";
}

// Takes two passes over the frames: the palette precedes the blocks and must be complete before
// any pixel is turned into an index.
std::string BuildSpr(const SprFixture& fixture) {
  Palette palette;
  for (const SprFrameFixture& f : fixture.frames) {
    if (!Storable(f.picture)) return std::string();
    if (fixture.indexed) palette.Add(f.picture);
  }
  if (palette.full) return std::string();
  Layout layout;
  layout.bytes = Header(kSprMagic, fixture.indexed, static_cast<uint32_t>(fixture.frames.size()));
  if (fixture.indexed) palette.Write(layout.bytes);
  const size_t table = layout.bytes.size();
  layout.tableAt = table;
  // Reserves the table so that blocks land behind it; each entry then replaces its own slot
  // without moving anything.
  layout.bytes.resize(table + kFrameEntrySize * fixture.frames.size());
  for (size_t i = 0; i < fixture.frames.size(); ++i) {
    const SprFrameFixture& f = fixture.frames[i];
    // A picture with rows but no width still counts, since its block holds the row offsets.
    const bool first = !layout.hasBlock && f.picture.height > 0;
    const std::string block = EncodePicture(f.picture, fixture.indexed ? &palette : nullptr,
                                            first && fixture.damage == SpriteDamage::kRunPastRow);
    std::string entry;
    Put16(entry, static_cast<uint32_t>(f.picture.width));
    Put16(entry, static_cast<uint32_t>(f.picture.height));
    Put32(entry, static_cast<uint32_t>(f.dx));
    Put32(entry, static_cast<uint32_t>(f.dy));
    Put32(entry, static_cast<uint32_t>(layout.bytes.size()));
    Put32(entry, static_cast<uint32_t>(block.size()));
    layout.bytes.replace(table + kFrameEntrySize * i, kFrameEntrySize, entry);
    if (first) {
      layout.hasBlock = true;
      // The offset follows two 16-bit sides and two 32-bit shifts: 2 + 2 + 4 + 4 = 12.
      layout.firstEntryOffsetAt = table + kFrameEntrySize * i + 12;
      layout.firstBlockAt = layout.bytes.size();
      layout.firstBlockLength = block.size();
    }
    if (f.picture.height > 0) {
      layout.lastBlockAt = layout.bytes.size();
      layout.lastBlockLength = block.size();
    }
    layout.bytes += block;
  }
  return Damage(std::move(layout), fixture.damage);
}

// Works as BuildSpr does, with kFaceCount entries per frame, one after another. A face with no
// area keeps its x and y but stores zero for its sides, offset and length, and adds no block.
std::string BuildSpw(const SpwFixture& fixture) {
  Palette palette;
  for (const SpwFrameFixture& f : fixture.frames)
    for (const SpwFaceFixture& face : f.faces) {
      // Positions are stored in 16 bits, so a value outside 0 to 0xFFFF refuses the whole fixture
      // rather than wrapping.
      if (!Storable(face.picture) || face.x < 0 || face.y < 0 || face.x > 0xFFFF || face.y > 0xFFFF)
        return std::string();
      if (fixture.indexed) palette.Add(face.picture);
    }
  if (palette.full) return std::string();
  Layout layout;
  layout.bytes = Header(kSpwMagic, fixture.indexed, static_cast<uint32_t>(fixture.frames.size()));
  if (fixture.indexed) palette.Write(layout.bytes);
  const size_t table = layout.bytes.size();
  layout.tableAt = table;
  layout.bytes.resize(table + kFaceEntrySize * kFaceCount * fixture.frames.size());
  size_t at = table;
  for (const SpwFrameFixture& f : fixture.frames) {
    for (const SpwFaceFixture& face : f.faces) {
      const bool empty = face.picture.width == 0 || face.picture.height == 0;
      const bool first = !layout.hasBlock && !empty;
      std::string block;
      if (!empty)
        block = EncodePicture(face.picture, fixture.indexed ? &palette : nullptr,
                              first && fixture.damage == SpriteDamage::kRunPastRow);
      std::string entry;
      Put16(entry, static_cast<uint32_t>(face.x));
      Put16(entry, static_cast<uint32_t>(face.y));
      Put16(entry, empty ? 0 : static_cast<uint32_t>(face.picture.width));
      Put16(entry, empty ? 0 : static_cast<uint32_t>(face.picture.height));
      Put32(entry, empty ? 0 : static_cast<uint32_t>(layout.bytes.size()));
      Put32(entry, static_cast<uint32_t>(block.size()));
      layout.bytes.replace(at, kFaceEntrySize, entry);
      if (first) {
        layout.hasBlock = true;
        // Four 16-bit fields precede the offset, hence 8.
        layout.firstEntryOffsetAt = at + 8;
        layout.firstBlockAt = layout.bytes.size();
        layout.firstBlockLength = block.size();
      }
      if (!empty) {
        layout.lastBlockAt = layout.bytes.size();
        layout.lastBlockLength = block.size();
      }
      layout.bytes += block;
      at += kFaceEntrySize;
    }
  }
  return Damage(std::move(layout), fixture.damage);
}

// The same arguments give the same picture. Colours depend on the seed and the low three bits of x
// and y, so a picture has at most 64 of them.
SpritePicture PatternPicture(int width, int height, uint32_t seed) {
  SpritePicture p;
  p.width = width;
  p.height = height;
  p.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool hole = x == 0 || (x + y) % 7 == 3;
      const uint32_t cx = x & 7, cy = y & 7;
      // With seed 1 at x = 1, y = 2: r = 37 + 11 = 48, g = 106 + 5 = 111, b = 3 * 29 + 1 = 88.
      const uint32_t r = (cx * 37 + seed * 11) & 0xFF, g = (cy * 53 + seed * 5) & 0xFF,
                     b = ((cx ^ cy) * 29 + seed) & 0xFF;
      p.pixels[static_cast<size_t>(y) * width + x] =
          (hole ? 0x10000000u : 0xFF000000u) | r << 16 | g << 8 | b;
    }
  return p;
}

}  // namespace authoring
