// Save-file writer for fixtures.
#include "authoring/SaveFileWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace authoring {

namespace {

// Assembles a save as a byte vector, integers in little-endian order, and writes it to disk.
// BuildSaveFile lays down the signature, version, record count, description and date, then the
// optional user block and thumbnail, then the records, each led by its type byte. The factory
// functions fill the fields that their type's case reads there. Overrides of a length or of the
// record count change only the stored number, not the data after it.
void Int32(std::vector<uint8_t>& out, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The text has no terminator, and its stored length may disagree with it: "abc" with length 10
// gives 0A 00 00 00 and then three bytes.
void Text(std::vector<uint8_t>& out, const std::string& text, std::optional<int32_t> length) {
  Int32(out, length.value_or(static_cast<int32_t>(text.size())));
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

SaveRecordContent SaveRecordContent::Number(const std::string& name, float value) {
  SaveRecordContent r;
  r.type = 1;
  r.name = name;
  r.number = value;
  return r;
}

SaveRecordContent SaveRecordContent::String(const std::string& name, const std::string& value) {
  SaveRecordContent r;
  r.type = 2;
  r.name = name;
  r.text = value;
  return r;
}

SaveRecordContent SaveRecordContent::Boolean(const std::string& name, bool value) {
  SaveRecordContent r;
  r.type = 3;
  r.name = name;
  r.flag = value;
  return r;
}

SaveRecordContent SaveRecordContent::Inventory(const std::string& name) {
  SaveRecordContent r;
  r.type = 4;
  r.name = name;
  return r;
}

// A type from 1 to 4 takes that type's own case in BuildSaveFile, which ignores the payload.
SaveRecordContent SaveRecordContent::Raw(uint8_t type, std::vector<uint8_t> payload) {
  SaveRecordContent r;
  r.type = type;
  r.raw = std::move(payload);
  return r;
}

std::vector<uint8_t> BuildSaveFile(const SaveFileContent& content) {
  std::vector<uint8_t> out(content.signature.begin(), content.signature.end());
  out.push_back(content.version);
  Int32(out, content.recordCount.value_or(static_cast<int32_t>(content.records.size())));
  Text(out, content.description, content.descriptionLength);
  Text(out, content.date, std::nullopt);
  if (content.userValue) {
    out.insert(out.end(), {'U', 'S', 'R'});
    Int32(out, *content.userValue);
  }
  if (content.thumbnail) {
    Int32(out, content.thumbnailWidth);
    Int32(out, content.thumbnailHeight);
    // Negative sides count as 0 here, since a cast to size_t would make them huge, yet they are
    // stored as given above.
    const size_t count = content.pixelCount.value_or(
        static_cast<size_t>(content.thumbnailWidth > 0 ? content.thumbnailWidth : 0) *
        static_cast<size_t>(content.thumbnailHeight > 0 ? content.thumbnailHeight : 0));
    for (size_t i = 0; i < count; ++i) {
      Int32(out, static_cast<int32_t>(i < content.pixels.size() ? content.pixels[i] : 0));
    }
  }
  for (const SaveRecordContent& r : content.records) {
    out.push_back(r.type);
    switch (r.type) {
      case 1: {
        uint32_t bits;
        // Copies the float's bit pattern without converting it: 1.0f is stored as 00 00 80 3F.
        std::memcpy(&bits, &r.number, sizeof bits);
        Text(out, r.name, r.nameLength);
        Int32(out, static_cast<int32_t>(bits));
        break;
      }
      case 2:
        Text(out, r.name, r.nameLength);
        Text(out, r.text, r.textLength);
        break;
      case 3:
        Text(out, r.name, r.nameLength);
        out.push_back(r.flag ? 1 : 0);
        break;
      case 4:
        Text(out, r.name, r.nameLength);
        break;
      // Type 0 lands here too; no name or length is added.
      default:
        out.insert(out.end(), r.raw.begin(), r.raw.end());
        break;
    }
  }
  return out;
}

bool WriteSaveFile(const std::string& path, const SaveFileContent& content) {
  // Taking an error code keeps create_directories from throwing; if the directory is missing, the
  // open fails and the returned stream state tells it.
  std::error_code error;
  const std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
  const std::vector<uint8_t> bytes = BuildSaveFile(content);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace authoring
