// leveltool: inspects level files ("leveltool dump FILE" prints every decor, scene, item and
// payload field as the engine reads them, and each item record the engine's reader drops, with
// its reason). The panorama and animated sprite payloads, whose classes have no loader in the
// engine yet, are read by loaders of the tool's own; the text items' by the engine's.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/EngineLog.h"
#include "authoring/PrintedText.h"
#include "authoring/StandaloneWorld.h"
#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "ui/items/TextItemLoaders.h"
#include "world/Decor.h"
#include "world/FixedViewItem.h"
#include "world/Level.h"
#include "world/LevelFile.h"
#include "world/Scene.h"
#include "world/ViewItem.h"
#include "world/ZoneItem.h"

using namespace Vorngen;

namespace {

const char kUsage[] =
    "usage: leveltool dump FILE\n"
    "prints every decor, scene, ambient sound, item and payload field of a level file as the\n"
    "engine reads it\n";

// ---- printing ----

const char* Q(std::string_view text) {
  // Eight results live at once, so a single printf can quote several names. The ninth call reuses
  // the first string, and a pointer from Q is therefore good only until eight further calls; copy
  // the text to keep it longer.
  static std::string held[8];
  static int next = 0;
  std::string& slot = held[next++ % 8];
  slot = authoring::QuotedText(std::string(text));
  return slot.c_str();
}

// ---- the tool's loaders of the panorama and animated sprite payloads ----

struct WarpPayload {
  std::string name;
  std::string file;
};

struct SpwAnimationPayload {
  std::string name;
  uint8_t flags[4] = {};   // idle, start, loop, end
  int32_t frames[7] = {};  // start first, last, loop first, last, loop count, end first, last
  uint8_t notify[3] = {};
  // These are not declared in file order: LoadSpw reads the period after the two distances.
  int32_t volume = 0, pitch = 0, chance = 0, period = 0;
  float minDistance = 0, maxDistance = 0;
  std::vector<std::string> sounds;
  struct Tic {
    std::string name;
    int32_t percent = 0, delay = 0;
  };
  std::vector<Tic> tics;
};

struct SpwPayload {
  std::string name;
  std::string file;
  uint8_t interactive = 0;
  int32_t behaviour = 0;
  std::vector<SpwAnimationPayload> animations;
  std::string defaultAnimation;
};

bool LoadWarp(FileHandle f, void** payload) {
  // The object is handed over before any field is read, so a read that fails midway still leaves
  // the payload's owner something to release through Free.
  auto* p = new WarpPayload();
  *payload = p;
  return LevelFile::String(f, p->name) && LevelFile::String(f, p->file);
}

// The order of the reads is the file's layout, as no field carries a tag. Moving one read would
// shift the meaning of each field after it.
bool LoadSpw(FileHandle f, void** payload) {
  auto* p = new SpwPayload();
  *payload = p;
  int32_t count = 0;
  // The number of animations comes before the interactive byte and the behaviour, although the
  // animations themselves come after both.
  if (!LevelFile::String(f, p->name) || !LevelFile::String(f, p->file) ||
      !LevelFile::Count(f, count, 70, "animations") || !LevelFile::Byte(f, p->interactive) ||
      !LevelFile::Int32(f, p->behaviour))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    SpwAnimationPayload a;
    // Once a read fails, ok stays false and the && chains make no further read. The loops over the
    // small arrays still turn but do nothing.
    bool ok = LevelFile::String(f, a.name);
    for (uint8_t& flag : a.flags) ok = ok && LevelFile::Byte(f, flag);
    for (int32_t& frame : a.frames) ok = ok && LevelFile::Int32(f, frame);
    for (uint8_t& flag : a.notify) ok = ok && LevelFile::Byte(f, flag);
    int32_t names = 0, tics = 0;
    ok = ok && LevelFile::Int32(f, a.volume) && LevelFile::Int32(f, a.pitch) &&
         LevelFile::Int32(f, a.chance) && LevelFile::Float(f, a.minDistance) &&
         LevelFile::Float(f, a.maxDistance) && LevelFile::Int32(f, a.period) &&
         LevelFile::Count(f, names, 4, "sons");
    // Testing ok in the condition ends the loop at the first failed name, however large the count
    // was.
    for (int32_t n = 0; ok && n < names; ++n) {
      a.sounds.emplace_back();
      ok = LevelFile::String(f, a.sounds.back());
    }
    ok = ok && LevelFile::Count(f, tics, 12, "animations d'attente");
    for (int32_t n = 0; ok && n < tics; ++n) {
      a.tics.emplace_back();
      ok = LevelFile::String(f, a.tics.back().name) && LevelFile::Int32(f, a.tics.back().percent) &&
           LevelFile::Int32(f, a.tics.back().delay);
    }
    // The animation in hand is dropped on failure, while those already stored stay in the payload
    // and are released with it.
    if (!ok) return false;
    p->animations.push_back(std::move(a));
  }
  return LevelFile::String(f, p->defaultAnimation);
}

// T has to be the type the matching loader created. The payload travels as void*, and only a
// delete through its real type runs the destructors of its strings and vectors.
template <class T>
void Free(void* payload, CScene*) {
  delete static_cast<T*>(payload);
}

// ---- the dump ----

void DumpAmbience(const CSceneAmbience& ambience, const char* indent) {
  std::printf("%sambience: %zu sounds\n", indent, ambience.GetSounds().size());
  // The number shown is the index the sound is stored with, not a count made here.
  for (const auto& [index, s] : ambience.GetSounds())
    std::printf("%s  %d: %s volume %d panning %d pitch %d chance %d period %d\n", indent, index,
                Q(s.name), s.volume, s.panning, s.pitch, s.chance, s.period);
}

// The loader's class name is all that tells what the void pointer refers to, so each name here has
// to go with the record type its loader fills. A class without a branch prints nothing beyond the
// item's own line.
void DumpPayload(const ItemRecord& record) {
  const void* p = record.payload;
  const std::string& cls = record.loaderClass;
  if (cls == "CViewItem") {
    const auto& v = *static_cast<const ViewItemRecord*>(p);
    std::printf("      name %s orientation (%g, %g, %g, %g) position (%g, %g, %g) fov %g\n",
                Q(v.name), v.orientation.x, v.orientation.y, v.orientation.z, v.orientation.w,
                v.position.x, v.position.y, v.position.z, v.fov);
  } else if (cls == "CFixedViewItem") {
    const auto& v = *static_cast<const FixedViewRecord*>(p);
    std::printf("      name %s picture %s third %s\n", Q(v.name), Q(v.pictureFile), Q(v.third));
  } else if (cls == "CZoneItem") {
    const auto& z = *static_cast<const ZoneRecord*>(p);
    std::printf("      name %s\n", Q(z.name));
    for (int i = 0; i < 4; ++i)
      std::printf("      corner %d (%g, %g, %g)\n", i, z.corners[i].x, z.corners[i].y,
                  z.corners[i].z);
    std::printf("      target level %s decor %s scene %s\n", Q(z.level), Q(z.decor), Q(z.scene));
    // The view and video names are printed only with a non-zero flag; the line break is separate
    // so that both cases end the line.
    std::printf("      view flag %u", z.viewFlag);
    if (z.viewFlag) std::printf(" view %s video %s", Q(z.view), Q(z.video));
    std::printf("\n");
  } else if (cls == "CWarpItem") {
    const auto& w = *static_cast<const WarpPayload*>(p);
    std::printf("      name %s panorama %s\n", Q(w.name), Q(w.file));
  } else if (cls == "CTxtItem") {
    const auto& t = *static_cast<const TxtItemRecord*>(p);
    std::printf("      name %s text %s font %d colour 0x%08X\n", Q(t.name), Q(t.text), t.font,
                t.color);
    std::printf("      at (%g, %g) size %g x %g justification %d %d\n", t.x, t.y, t.width, t.height,
                t.horizontal, t.vertical);
  } else if (cls == "CLinkTextItem") {
    const auto& t = *static_cast<const LinkTextItemRecord*>(p);
    std::printf("      name %s text %s font %d\n", Q(t.name), Q(t.text), t.font);
    std::printf("      at (%g, %g) size %g x %g colours 0x%08X 0x%08X 0x%08X 0x%08X memo %u\n", t.x,
                t.y, t.width, t.height, t.textColor, t.linkColor, t.overColor,
                t.secondLinkColor, t.memoSelection);
  } else if (cls == "CSpwItem") {
    const auto& s = *static_cast<const SpwPayload*>(p);
    std::printf("      name %s sprite %s interactive %u behaviour %d default %s\n", Q(s.name),
                Q(s.file), s.interactive, s.behaviour, Q(s.defaultAnimation));
    for (const SpwAnimationPayload& a : s.animations) {
      std::printf("      animation %s idle %u phases start %u loop %u end %u\n", Q(a.name),
                  a.flags[0], a.flags[1], a.flags[2], a.flags[3]);
      // Start and end take two numbers and loop three, the last its count: 0, 9, 10, 29, 3, 30, 39
      // prints as start 0-9 loop 10-29 x3 end 30-39.
      std::printf("        start %d-%d loop %d-%d x%d end %d-%d notify start %u loop %u end %u\n",
                  a.frames[0], a.frames[1], a.frames[2], a.frames[3], a.frames[4], a.frames[5],
                  a.frames[6], a.notify[0], a.notify[1], a.notify[2]);
      std::printf("        sounds volume %d pitch %d chance %d distance %g-%g period %d:", a.volume,
                  a.pitch, a.chance, a.minDistance, a.maxDistance, a.period);
      for (const std::string& name : a.sounds) std::printf(" %s", Q(name));
      std::printf("\n");
      for (const auto& tic : a.tics)
        std::printf("        idle %s percent %d delay %d\n", Q(tic.name), tic.percent, tic.delay);
    }
  }
}

// Why the engine's item reader dropped a record, as it tells it.
std::string DropReason(const DroppedItemRecord& dropped) {
  // There is no default, so a compiler can warn when a new reason is added without a text. A value
  // outside the list falls to the last return.
  switch (dropped.reason) {
    case DroppedItemRecord::kNoLoader:
      return "no loader reads its class";
    case DroppedItemRecord::kUnreadable:
      return "its loader cannot read its payload (a field is cut short or out of range)";
    case DroppedItemRecord::kPastPayload:
      return "its loader reads " + std::to_string(dropped.readBytes) +
             " bytes, past the end of its payload";
  }
  return "unknown reason";
}

// The engine's French log of a refused level, said in English: each count it refused, else
// the one thing the reader can tell, that the records ended or ran out of range.
std::string EnglishReason(const std::string& logged) {
  // These pieces have to match the engine's log letter for letter, including the spaces; otherwise
  // the general reason at the end is given.
  static constexpr std::string_view kCount = "nombre de ", kBad = " invalide (";
  std::string reason;
  // Each search starts one character after the last match, so a skipped match cannot hold the loop
  // in place.
  for (size_t at = logged.find(kCount); at != std::string::npos; at = logged.find(kCount, at + 1)) {
    // The name lies between the two phrases and the figure between the brackets: "nombre de
    // animations invalide (900)" becomes "the count of animations (900) does not fit in the bytes
    // that remain".
    const size_t what = at + kCount.size(), bad = logged.find(kBad, what);
    const size_t close = bad == std::string::npos ? bad : logged.find(')', bad);
    // A line break before the closing bracket means that the pieces belong to different messages,
    // so the match is passed over.
    if (close == std::string::npos || logged.find('\n', what) < close) continue;
    if (!reason.empty()) reason += "; ";
    reason += "the count of " + logged.substr(what, bad - what) + " (" +
              logged.substr(bad + kBad.size(), close - bad - kBad.size()) +
              ") does not fit in the bytes that remain";
  }
  return reason.empty() ? "its records end or leave their bounds before the level is whole"
                        : reason;
}

int Dump(const char* path) {
  std::string bytes;
  if (!tools::ReadInputFile("leveltool", path, bytes)) return 1;
  std::error_code ec;
  // The process number in the name keeps two runs at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("leveltool-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder, ec);
  // The status is held here, not returned from inside the block, so that a refused level also
  // reaches the removal of the folder.
  int status = 0;
  {
    // Lives in an inner block so that the level and then the world are destroyed before the folder
    // they were given is removed.
    authoring::CStandaloneWorld world(folder.string());
    // Loaders have to be registered before the level is read, since the reader drops a record
    // whose class has none. Each load function is paired with the Free of the type it creates.
    CItem::AddLoader("CWarpItem", &LoadWarp, nullptr, &Free<WarpPayload>, 32);
    CItem::AddLoader("CSpwItem", &LoadSpw, nullptr, &Free<SpwPayload>, 88);
    RegisterTextItemLoaders();
    world.AddFile("lvl\\dump.lvl", bytes);
    auto level = world.Read("lvl\\dump.lvl");
    if (!level) {
      // Read again with the engine's log on: its count refusals say what is wrong, in English.
      std::string logged;
      {
        authoring::CEngineLogText log;
        // Only the log of this second read matters, so its result is ignored. The text is copied
        // out before the log object goes out of scope.
        world.Read("lvl\\dump.lvl");
        logged = log.Text();
      }
      std::fprintf(stderr, "leveltool: %s: not a readable level file: %s\n", path,
                   EnglishReason(logged).c_str());
      status = 1;
    } else {
      std::printf("level %s: %zu decors\n", Q(level->GetName()), level->GetDecors().size());
      for (const auto& [decorName, decor] : level->GetDecors()) {
        std::printf("decor %s: db %s, %zu scenes\n", Q(decorName), Q(decor->Get3DFileName()),
                    decor->GetScenes().size());
        DumpAmbience(decor->GetAmbience(), "  ");
        for (const auto& [sceneName, scene] : decor->GetScenes()) {
          std::printf("  scene %s: kind %d script %s ambience volume %g, %zu items\n", Q(sceneName),
                      scene->GetKind(), Q(scene->GetScriptFile()), scene->GetValue(),
                      scene->GetRecords().size());
          // A scene of kind 1 has no ambience section in the dump.
          if (scene->GetKind() != 1) DumpAmbience(scene->GetAmbience(), "    ");
          for (const auto& record : scene->GetRecords()) {
            std::printf("    item %s %s payload %d bytes\n", Q(record->name),
                        record->loaderClass.c_str(), record->payloadSize);
            DumpPayload(*record);
          }
          // Dropped records follow all the kept ones, so the listing does not show where they
          // stood among them in the file.
          for (const DroppedItemRecord& dropped : scene->GetDroppedItems())
            std::printf("    dropped item %s %s payload %d bytes: %s\n", Q(dropped.name),
                        Q(dropped.loaderClass), dropped.payloadSize, DropReason(dropped).c_str());
        }
      }
    }
  }
  std::filesystem::remove_all(folder, ec);
  return status;
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("leveltool", kUsage);
  if (!args.Parse(argc, argv, {})) return args.Status();
  const std::vector<std::string>& o = args.Operands();
  // The command and one file, nothing else; the size test comes first so that o[0] exists when it
  // is compared.
  if (o.size() != 2 || o[0] != "dump") return args.Usage();
  return Dump(o[1].c_str());
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("leveltool", argc, argv, Run); }
