// savetool: prints a save file's header, thumbnail size and records.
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

int Fail(const char* what) {
  std::fprintf(stderr, "savetool: %s\n", what);
  return 1;
}

bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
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

  CMemorySaveInput in(bytes);
  char signature[3];
  uint8_t version = 0;
  int32_t count = 0;
  std::string description, date;
  if (!in.Read(signature, 3) || std::memcmp(signature, "SAV", 3) != 0) {
    return Fail("not a save file (signature)");
  }
  if (!ReadSaveByte(in, version) || !ReadSaveInt32(in, count)) return Fail("truncated header");
  if (!ReadSaveText(in, description, "description") || !ReadSaveText(in, date, "date")) {
    return Fail("bad description or date");
  }
  std::printf("signature: SAV\nversion: %u\nrecords: %d\n", version, count);
  std::printf("description: %s\ndate: %s\n", QuotedText(description).c_str(),
              QuotedText(date).c_str());
  bool userBlock = false;
  int32_t userValue = 0;
  if (!ReadSaveUserBlock(in, userBlock, userValue)) return Fail("truncated user block");
  if (userBlock) std::printf("user value: %d\n", userValue);
  if (thumbnail) {
    int32_t width = 0, height = 0;
    if (!ReadSaveInt32(in, width) || !ReadSaveInt32(in, height)) return Fail("truncated thumbnail");
    if (width < 0 || height < 0 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > in.Remaining()) {
      return Fail("bad thumbnail size");
    }
    std::printf("thumbnail: %d x %d\n", width, height);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    in.Read(pixels.data(), pixels.size());
  } else {
    std::printf("thumbnail: none\n");
  }

  if (count < 0) return Fail("negative record count");
  for (int32_t i = 1; i <= count; ++i) {
    uint8_t type = 0;
    std::string name, value;
    if (!ReadSaveByte(in, type)) return Fail("truncated record");
    std::printf("record %d: ", i);
    switch (type) {
      case kSaveRecordNumber: {
        int32_t bits = 0;
        if (!ReadSaveText(in, name, "name") || !ReadSaveInt32(in, bits)) return Fail("bad record");
        float f;
        std::memcpy(&f, &bits, sizeof f);
        std::printf("number %s = %.9g\n", EscapedText(name).c_str(), f);
        break;
      }
      case kSaveRecordString:
        if (!ReadSaveText(in, name, "name") || !ReadSaveText(in, value, "value", 0x7FFFFFFF)) {
          return Fail("bad record");
        }
        std::printf("string %s = %s\n", EscapedText(name).c_str(), QuotedText(value).c_str());
        break;
      case kSaveRecordBoolean: {
        uint8_t b = 0;
        if (!ReadSaveText(in, name, "name") || !ReadSaveByte(in, b)) return Fail("bad record");
        std::printf("boolean %s = %s\n", EscapedText(name).c_str(), b == 1 ? "true" : "false");
        break;
      }
      case kSaveRecordInventory:
        if (!ReadSaveText(in, name, "name")) return Fail("bad record");
        std::printf("inventory %s\n", EscapedText(name).c_str());
        break;
      default:
        // Script blocks and the game's records have no length of their own.
        std::printf("%s (type %u): not decoded; %zu bytes follow\n",
                    type == kSaveRecordScriptBlock ? "script block" : "game record", type,
                    in.Remaining());
        return 0;
    }
  }
  if (in.Remaining() != 0) std::printf("trailing bytes: %zu\n", in.Remaining());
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
