// savetool: prints a save file's header, thumbnail size and records, read as the engine reads
// them; a file the engine would refuse is refused with the reason.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "authoring/PrintedText.h"
#include "core/save/SaveFile.h"
#include "core/save/SaveManager.h"

using namespace Vorngen;
using authoring::EscapedText;
using authoring::QuotedText;

namespace {

int Usage() {
  std::fprintf(
      stderr,
      "usage: savetool dump FILE [--thumbnail | --no-thumbnail]\n"
      "  slot saves (Save.NNN) hold a thumbnail; quick and temporary saves (*.tmp) do not\n");
  return 2;
}

// The game's own record types: their layout is the game's.
constexpr int kFirstGameRecordType = 6;
constexpr int kLastGameRecordType = 8;

int Fail(const char* what) {
  std::fprintf(stderr, "savetool: %s\n", what);
  return 1;
}

bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Reads a save's bytes as the engine does, with or without a thumbnail block, into the printed
// lines; on a refusal `fault` says why. `whole` tells whether the records ended with the file
// (or at a game record, which the tool cannot read past).
bool Read(const std::vector<uint8_t>& bytes, bool thumbnail, std::string& out, std::string& fault,
          bool& whole) {
  auto print = [&out](const std::string& line) { out += line + "\n"; };
  auto refuse = [&fault](std::string why) {
    fault = std::move(why);
    return false;
  };
  whole = false;
  CMemorySaveInput in(bytes);
  char signature[3];
  uint8_t version = 0;
  int32_t count = 0;
  std::string description, date;
  if (!in.Read(signature, 3) || std::memcmp(signature, "SAV", 3) != 0) {
    return refuse("not a save file (signature)");
  }
  if (!ReadSaveByte(in, version) || !ReadSaveInt32(in, count)) return refuse("truncated header");
  if (!ReadSaveText(in, description, "description") || !ReadSaveText(in, date, "date")) {
    return refuse("bad description or date");
  }
  print("signature: SAV");
  print("version: " + std::to_string(version));
  print("records: " + std::to_string(count));
  print("description: " + QuotedText(description));
  print("date: " + QuotedText(date));
  bool userBlock = false;
  int32_t userValue = 0;
  if (!ReadSaveUserBlock(in, userBlock, userValue)) return refuse("truncated user block");
  if (userBlock) print("user value: " + std::to_string(userValue));
  if (thumbnail) {
    int32_t width = 0, height = 0;
    if (in.Remaining() < 8) return refuse("truncated thumbnail");
    if (!ReadSaveThumbnailSize(in, width, height)) {
      return refuse("bad thumbnail size " + std::to_string(width) + " x " + std::to_string(height));
    }
    print("thumbnail: " + std::to_string(width) + " x " + std::to_string(height));
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    in.Read(pixels.data(), pixels.size());
  } else {
    print("thumbnail: none");
  }

  if (count < 0) return refuse("negative record count");
  for (int32_t i = 1; i <= count; ++i) {
    const std::string at = "record " + std::to_string(i) + ": ";
    if (in.Remaining() == 0) {
      return refuse("the record count is " + std::to_string(count) + " but the file holds " +
                    std::to_string(i - 1) + " records");
    }
    SaveRecord record;
    if (!ReadSaveRecord(in, record)) {
      return refuse(at + "truncated or damaged (type " + std::to_string(record.type) + ")");
    }
    const std::string name = EscapedText(record.name);
    switch (record.type) {
      case kSaveRecordNumber: {
        char value[32];
        std::snprintf(value, sizeof value, "%.9g", record.number);
        print(at + "number " + name + " = " + value);
        break;
      }
      case kSaveRecordString:
        print(at + "string " + name + " = " + QuotedText(record.text));
        break;
      case kSaveRecordBoolean:
        print(at + "boolean " + name + " = " + (record.flag ? "true" : "false"));
        break;
      case kSaveRecordInventory:
        print(at + "inventory " + name);
        break;
      case kSaveRecordScriptBlock:
        print(at + "script block, " + std::to_string(record.block.size()) + " bytes");
        break;
      default:
        if (record.type < kFirstGameRecordType || record.type > kLastGameRecordType) {
          return refuse(at + "undefined record type " + std::to_string(record.type));
        }
        // The game's records have no length of their own: the rest cannot be checked.
        print(at + "game record (type " + std::to_string(record.type) + "): not decoded; " +
              std::to_string(in.Remaining()) + " bytes follow");
        whole = true;
        return true;
    }
  }
  if (in.Remaining() != 0) print("trailing bytes: " + std::to_string(in.Remaining()));
  whole = in.Remaining() == 0;
  return true;
}

int Dump(const std::string& path, bool thumbnail) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Fail(("cannot open " + path).c_str());
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    if (bytes.size() + n > CSaveManager::kMaxSaveFileBytes) {
      std::fclose(file);
      return Fail("file too large for a save");
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  std::fclose(file);

  std::string out, fault;
  bool whole = false;
  const bool read = Read(bytes, thumbnail, out, fault, whole);
  std::fputs(out.c_str(), stdout);
  if (read && whole) return 0;
  // A slot save read without its thumbnail, or the other way round, reads out of step.
  std::string otherOut, otherFault;
  bool otherWhole = false;
  const bool other = Read(bytes, !thumbnail, otherOut, otherFault, otherWhole) && otherWhole;
  const char* hint = thumbnail ? "; without a thumbnail (--no-thumbnail) the file reads whole"
                               : "; with a thumbnail (--thumbnail) the file reads whole";
  if (!read) return Fail((fault + (other ? hint : "")).c_str());
  if (other) return Fail((std::string("bytes left after the records") + hint).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "dump") != 0 || argc > 4) return Usage();
  const std::string path = argv[2];
  bool thumbnail = !EndsWith(path, ".tmp");
  if (argc == 4) {
    if (std::strcmp(argv[3], "--thumbnail") == 0) {
      thumbnail = true;
    } else if (std::strcmp(argv[3], "--no-thumbnail") == 0) {
      thumbnail = false;
    } else {
      return Usage();
    }
  }
  return Dump(path, thumbnail);
}
