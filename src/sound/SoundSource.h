// Seekable bytes for the sound readers: a game file through the file manager's handle calls
// (each under its open-file table lock, so a refill thread never touches a record that
// CloseAllExcept empties), or bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/files/FileManager.h"
#include "host/ByteReader.h"

namespace Vorngen {

class ISoundSource {
 public:
  virtual ~ISoundSource() = default;
  virtual int Read(void* buffer, int count) = 0;  // bytes read, 0 at the end, -1 on an error
  virtual bool Seek(int offset, int origin) = 0;  // origin 0 start, 1 current, 2 end
  virtual int Tell() = 0;                         // -1 on an error
  virtual int GetSize() = 0;                      // -1 on an error
  virtual void Close() = 0;
};

class CGameFileSource : public ISoundSource {
 public:
  CGameFileSource() = default;
  ~CGameFileSource() override { Close(); }
  CGameFileSource(const CGameFileSource&) = delete;
  CGameFileSource& operator=(const CGameFileSource&) = delete;
  // Mode "rb"; false without a file manager or when the file is found nowhere.
  bool Open(CFileManager* files, const char* path);
  bool IsOpen() const { return m_handle != 0; }
  FileHandle Handle() const { return m_handle; }

  int Read(void* buffer, int count) override;
  bool Seek(int offset, int origin) override;
  int Tell() override;
  int GetSize() override;
  void Close() override;

 private:
  CFileManager* m_files = nullptr;
  FileHandle m_handle = 0;
};

// Reads a borrowed byte range as a file reads: a read gives what remains, a seek past the end is
// refused and leaves the position; neither reaches the byte reader's sticky failure.
class CMemorySource : public ISoundSource {
 public:
  CMemorySource(const void* data, size_t size) : m_bytes(data, size) {}
  int Read(void* buffer, int count) override;
  bool Seek(int offset, int origin) override;
  int Tell() override { return static_cast<int>(m_bytes.Position()); }
  int GetSize() override { return static_cast<int>(m_bytes.Size()); }
  void Close() override {}

 private:
  host::CByteReader m_bytes;
};

}  // namespace Vorngen
