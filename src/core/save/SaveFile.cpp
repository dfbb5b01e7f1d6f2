// In-memory save streams and the integer and text codecs.
#include "core/save/SaveFile.h"

#include <algorithm>
#include <cstring>

#include "platform/DebugLog.h"

namespace Vorngen {

// Encodes and decodes save data over abstract byte streams. The small integer, byte and text
// codecs are the base, and the user block, thumbnail size, record and script block readers are
// built from them, passing failure up as false. Lengths read from the data are checked against
// what remains before memory is sized by them. While scripts run, CScriptBlockScope objects form a
// stack through a shared pointer, and a handle is resolved against the innermost one.
bool CMemorySaveOutput::Write(const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  m_bytes.insert(m_bytes.end(), bytes, bytes + size);
  return true;
}

bool CMemorySaveOutput::PatchInt32(size_t offset, int32_t value) {
  // Comparing the space left, rather than offset + 4, avoids wrapping on a huge offset. With 10
  // bytes stored, offset 6 is accepted and 7 is refused.
  if (offset > m_bytes.size() || m_bytes.size() - offset < 4) return false;
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) m_bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  return true;
}

bool CMemorySaveInput::Read(void* data, size_t size) {
  return size <= Remaining() && m_bytes.Bytes(data, size);
}

bool CMemorySaveInput::Peek(uint8_t& value) const {
  if (Remaining() == 0) return false;
  value = m_bytes.Data()[m_bytes.Position()];
  return true;
}

bool WriteSaveInt32(CSaveOutput& out, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  // Shifting fixes the byte order whatever the host's own: 258 is stored as 2, 1, 0, 0.
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  return out.Write(bytes, sizeof bytes);
}

bool ReadSaveInt32(CSaveInput& in, int32_t& value) {
  uint8_t bytes[4];
  if (!in.Read(bytes, sizeof bytes)) return false;
  value = static_cast<int32_t>(host::Le32(bytes));
  return true;
}

bool WriteSaveByte(CSaveOutput& out, uint8_t value) { return out.Write(&value, 1); }

bool ReadSaveByte(CSaveInput& in, uint8_t& value) { return in.Read(&value, 1); }

bool WriteSaveText(CSaveOutput& out, std::string_view text, size_t maxLength) {
  // The test precedes any output, so a refused text leaves no stray length in the stream.
  if (text.size() > maxLength) {
    LogMessage("Erreur ( Sauvegarde ) : texte trop long (%zu octets) !", text.size());
    return false;
  }
  return WriteSaveInt32(out, static_cast<int32_t>(text.size())) &&
         out.Write(text.data(), text.size());
}

bool ReadSaveText(CSaveInput& in, std::string& text, const char* what, size_t maxLength) {
  int32_t length = 0;
  if (!ReadSaveInt32(in, length)) return false;
  // The sign is tested before the casts, and the length before the string is sized, so a damaged
  // length cannot cause a large allocation. On refusal the four length bytes have been consumed
  // and text is unchanged.
  if (length < 0 || static_cast<size_t>(length) > maxLength ||
      static_cast<size_t>(length) > in.Remaining()) {
    LogMessage("Erreur ( Sauvegarde ) : longueur de %s invalide (%d) !", what, length);
    return false;
  }
  text.assign(static_cast<size_t>(length), '\0');
  return in.Read(text.data(), text.size());
}

namespace {
constexpr char kUserBlockTag[3] = {'U', 'S', 'R'};
}  // namespace

bool WriteSaveUserBlock(CSaveOutput& out, int32_t value) {
  return out.Write(kUserBlockTag, sizeof kUserBlockTag) && WriteSaveInt32(out, value);
}

bool ReadSaveUserBlock(CMemorySaveInput& in, bool& present, int32_t& value) {
  // Reading goes through a copy of the reader, and the position is copied back only on success; in
  // therefore stays put both without a tag and on failure.
  CMemorySaveInput probe = in;
  char tag[3] = {};
  const size_t tagBytes = std::min(in.Remaining(), sizeof tag);
  probe.Read(tag, tagBytes);
  // Only the bytes available are compared. Data ending in "US" matches as a cut tag and fails
  // below, "USX" counts as no block, and empty input is simply absent.
  const bool tagged = tagBytes != 0 && std::memcmp(tag, kUserBlockTag, tagBytes) == 0;
  present = tagged && tagBytes == sizeof tag;
  if (!tagged) return true;
  if (!present || !ReadSaveInt32(probe, value)) {
    LogMessage("Erreur ( Sauvegarde ) : bloc utilisateur tronqué !");
    return false;
  }
  in = probe;
  return true;
}

bool ReadSaveThumbnailSize(CSaveInput& in, int32_t& width, int32_t& height) {
  if (!ReadSaveInt32(in, width) || !ReadSaveInt32(in, height)) {
    LogMessage("Erreur ( Sauvegarde ) : vignette tronquée !");
    return false;
  }
  // Negative sides are ruled out before the casts. Each side is then below 2^31, so the product
  // times 4 still fits in 64 bits; 100 x 50 needs 20000 bytes.
  if (width < 0 || height < 0 ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > in.Remaining()) {
    LogMessage("Erreur ( Sauvegarde ) : taille de vignette invalide (%d x %d) !", width, height);
    return false;
  }
  return true;
}

bool IsEngineRecordType(int type) {
  return type >= kSaveRecordNumber && type <= kSaveRecordScriptBlock;
}

bool ReadSaveRecord(CSaveInput& in, SaveRecord& record) {
  // The reset keeps a reused record from carrying fields over from the one before.
  record = SaveRecord();
  if (!ReadSaveByte(in, record.type)) return false;
  switch (record.type) {
    case kSaveRecordNumber: {
      int32_t bits = 0;
      if (!ReadSaveText(in, record.name, "nom") || !ReadSaveInt32(in, bits)) return false;
      // The stored integer holds the float's bit pattern, so it is copied bitwise; a cast would
      // convert the value instead.
      std::memcpy(&record.number, &bits, sizeof record.number);
      return true;
    }
    case kSaveRecordString:
      return ReadSaveText(in, record.name, "nom") && ReadSaveText(in, record.text, "valeur");
    case kSaveRecordBoolean: {
      uint8_t value = 0;
      if (!ReadSaveText(in, record.name, "nom") || !ReadSaveByte(in, value)) return false;
      // Any byte other than 1 reads as false and is not an error.
      record.flag = value == 1;
      return true;
    }
    case kSaveRecordInventory:
      return ReadSaveText(in, record.name, "nom");
    case kSaveRecordScriptBlock:
      return ReadScriptBlock(in, record.block);
    default:
      return true;
  }
}

bool ReadScriptBlock(CSaveInput& in, std::vector<uint8_t>& bytes) {
  bytes.clear();
  uint8_t tag = 0;
  while (in.Peek(tag) &&
         (tag == kScriptTagTable || tag == kScriptTagNumber || tag == kScriptTagString)) {
    in.Read(&tag, 1);
    bytes.push_back(tag);
    // Payload size follows the tag: a table start has none, a number has 4 bytes, and a string has
    // its own length. A string of 5 thus copies 1 + 4 + 5 = 10 bytes.
    int32_t length = tag == kScriptTagNumber ? 4 : 0;
    if (tag == kScriptTagString) {
      // A length that cannot be read becomes -1, so the check below reports it like a negative
      // one. On failure bytes holds a partial copy.
      if (!ReadSaveInt32(in, length)) length = -1;
      const uint32_t v = static_cast<uint32_t>(length);
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    if (length < 0 || static_cast<size_t>(length) > in.Remaining()) {
      LogMessage("Erreur ( Sauvegarde ) : bloc de script tronqué ou invalide !");
      return false;
    }
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(length));
    in.Read(bytes.data() + at, static_cast<size_t>(length));
  }
  return true;
}

namespace {
// The innermost open scope, or null when none is open.
CScriptBlockScope* g_openBlock = nullptr;
}  // namespace

CScriptBlockScope::CScriptBlockScope(CSaveOutput& out) : m_out(&out), m_outer(g_openBlock) {
  g_openBlock = this;
}

CScriptBlockScope::CScriptBlockScope(CSaveInput& in) : m_in(&in), m_outer(g_openBlock) {
  g_openBlock = this;
}

// Scopes must close in the reverse order of opening, as local variables do; otherwise this would
// restore the wrong scope.
CScriptBlockScope::~CScriptBlockScope() { g_openBlock = m_outer; }

void* CScriptBlockScope::Handle() const {
  return m_out != nullptr ? static_cast<void*>(m_out) : static_cast<void*>(m_in);
}

CSaveOutput* CScriptBlockScope::Output(const void* handle) {
  // The handle is compared by address and not dereferenced, so a stale one does no harm by being
  // tested. The handle of an input block yields null here, because that scope has no output.
  return g_openBlock != nullptr && handle != nullptr && g_openBlock->m_out == handle
             ? g_openBlock->m_out
             : nullptr;
}

CSaveInput* CScriptBlockScope::Input(const void* handle) {
  return g_openBlock != nullptr && handle != nullptr && g_openBlock->m_in == handle
             ? g_openBlock->m_in
             : nullptr;
}

void CScriptBlockScope::NoteWriteFailed() {
  // The mark is set on the innermost scope alone, so whoever opened that block must check
  // WriteFailed before closing it.
  if (g_openBlock != nullptr) g_openBlock->m_writeFailed = true;
}

}  // namespace Vorngen
