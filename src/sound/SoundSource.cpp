// Sound sources over the file manager's handles and over memory.
#include "sound/SoundSource.h"

#include <algorithm>
#include <climits>

namespace Vorngen {

// Gives the sound readers one byte interface over two backings, a file manager handle and a
// borrowed memory range. In the file source a handle of 0 means closed: reads, seeks and queries
// then fail without using m_files. The memory source shortens a read to what remains and checks a
// seek target before it moves.
bool CGameFileSource::Open(CFileManager* files, const char* path) {
  Close();
  if (!files || !path) return false;
  FileHandle handle = 0;
  if (!files->Open(handle, path, "rb")) return false;
  m_files = files;
  m_handle = handle;
  return true;
}

int CGameFileSource::Read(void* buffer, int count) {
  return m_handle ? m_files->Read(m_handle, buffer, count) : -1;
}

bool CGameFileSource::Seek(int offset, int origin) {
  return m_handle && m_files->Seek(m_handle, offset, origin);
}

int CGameFileSource::Tell() { return m_handle ? m_files->Tell(m_handle) : -1; }

int CGameFileSource::GetSize() { return m_handle ? m_files->GetSize(m_handle) : -1; }

void CGameFileSource::Close() {
  if (m_handle) m_files->Close(m_handle);
  // Zeroing the handle makes a second Close, such as the destructor's, do nothing.
  m_handle = 0;
}

int CMemorySource::Read(void* buffer, int count) {
  if (count <= 0 || !buffer) return 0;
  const size_t n = std::min(static_cast<size_t>(count), m_bytes.Remaining());
  m_bytes.Bytes(buffer, n);
  return static_cast<int>(n);
}

bool CMemorySource::Seek(int offset, int origin) {
  long long base = origin == 0   ? 0
                   : origin == 1 ? static_cast<long long>(m_bytes.Position())
                   : origin == 2 ? static_cast<long long>(m_bytes.Size())
                                 : -1;
  if (base < 0) return false;
  const long long to = base + offset;
  // The end itself is a valid target; the INT_MAX limit keeps the position within what Tell can
  // return.
  if (to < 0 || to > static_cast<long long>(m_bytes.Size()) || to > INT_MAX) return false;
  return m_bytes.Seek(static_cast<size_t>(to));
}

}  // namespace Vorngen
