// Save-file writer for fixtures: builds the bytes of a save from a plain description, with every
// field (signature, counts, lengths, thumbnail size) open to deliberate damage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace authoring {

struct SaveRecordContent {
  uint8_t type = 1;
  std::string name;
  float number = 0.0f;                // type 1
  std::string text;                   // type 2
  bool flag = false;                  // type 3
  std::vector<uint8_t> raw;           // types 5 and above: written as given after the type byte
  std::optional<int32_t> nameLength;  // overrides the stored name length
  std::optional<int32_t> textLength;  // overrides the stored value length (type 2)

  static SaveRecordContent Number(const std::string& name, float value);
  static SaveRecordContent String(const std::string& name, const std::string& value);
  static SaveRecordContent Boolean(const std::string& name, bool value);
  static SaveRecordContent Inventory(const std::string& name);
  static SaveRecordContent Raw(uint8_t type, std::vector<uint8_t> payload);
};

struct SaveFileContent {
  std::string signature = "SAV";
  uint8_t version = 1;
  std::optional<int32_t> recordCount;  // the number of records when not given
  std::string description = "temporaire";
  std::optional<int32_t> descriptionLength;
  std::string date = "01/01/2024 00:00:00";
  // When set, the user block ("USR" and this value) follows the date.
  std::optional<int32_t> userValue;
  bool thumbnail = false;
  int32_t thumbnailWidth = 0;
  int32_t thumbnailHeight = 0;
  // a8r8g8b8 values, top row first; missing pixels are written as 0.
  std::vector<uint32_t> pixels;
  // Number of pixels written; width x height when not given.
  std::optional<size_t> pixelCount;
  std::vector<SaveRecordContent> records;
};

std::vector<uint8_t> BuildSaveFile(const SaveFileContent& content);
// Writes the bytes to a host path (parents created); false on failure.
bool WriteSaveFile(const std::string& path, const SaveFileContent& content);

}  // namespace authoring
