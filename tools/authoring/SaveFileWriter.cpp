// Save-file writer for fixtures.
#include "authoring/SaveFileWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace authoring {

namespace {

void Int32(std::vector<uint8_t>& out, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Text(std::vector<uint8_t>& out, const std::string& text, std::optional<int32_t> length) {
  Int32(out, length.value_or(static_cast<int32_t>(text.size())));
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

SaveRecordSpec SaveRecordSpec::Number(const std::string& name, float value) {
  SaveRecordSpec r;
  r.type = 1;
  r.name = name;
  r.number = value;
  return r;
}

SaveRecordSpec SaveRecordSpec::String(const std::string& name, const std::string& value) {
  SaveRecordSpec r;
  r.type = 2;
  r.name = name;
  r.text = value;
  return r;
}

SaveRecordSpec SaveRecordSpec::Boolean(const std::string& name, bool value) {
  SaveRecordSpec r;
  r.type = 3;
  r.name = name;
  r.flag = value;
  return r;
}

SaveRecordSpec SaveRecordSpec::Inventory(const std::string& name) {
  SaveRecordSpec r;
  r.type = 4;
  r.name = name;
  return r;
}

SaveRecordSpec SaveRecordSpec::Raw(uint8_t type, std::vector<uint8_t> payload) {
  SaveRecordSpec r;
  r.type = type;
  r.raw = std::move(payload);
  return r;
}

std::vector<uint8_t> BuildSaveFile(const SaveFileSpec& spec) {
  std::vector<uint8_t> out(spec.signature.begin(), spec.signature.end());
  out.push_back(spec.version);
  Int32(out, spec.recordCount.value_or(static_cast<int32_t>(spec.records.size())));
  Text(out, spec.description, spec.descriptionLength);
  Text(out, spec.date, std::nullopt);
  if (spec.thumbnail) {
    Int32(out, spec.thumbnailWidth);
    Int32(out, spec.thumbnailHeight);
    const size_t count = spec.pixelCount.value_or(
        static_cast<size_t>(spec.thumbnailWidth > 0 ? spec.thumbnailWidth : 0) *
        static_cast<size_t>(spec.thumbnailHeight > 0 ? spec.thumbnailHeight : 0));
    for (size_t i = 0; i < count; ++i) {
      Int32(out, static_cast<int32_t>(i < spec.pixels.size() ? spec.pixels[i] : 0));
    }
  }
  for (const SaveRecordSpec& r : spec.records) {
    out.push_back(r.type);
    switch (r.type) {
      case 1: {
        uint32_t bits;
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
      default:
        out.insert(out.end(), r.raw.begin(), r.raw.end());
        break;
    }
  }
  return out;
}

bool WriteSaveFile(const std::string& path, const SaveFileSpec& spec) {
  std::error_code error;
  const std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
  const std::vector<uint8_t> bytes = BuildSaveFile(spec);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace authoring
