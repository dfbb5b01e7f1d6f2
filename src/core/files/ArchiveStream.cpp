// Input streams over big-file archive entries.
#include "core/files/ArchiveStream.h"

#include "core/files/BigFile.h"

namespace Vorngen {

CArchiveStreamBuf::CArchiveStreamBuf(std::shared_ptr<CBigFile> archive)
    : m_archive(std::move(archive)) {}

CArchiveStreamBuf::~CArchiveStreamBuf() {
  if (m_closeOnDestroy && m_entry != -1 && m_archive) m_archive->Close(m_entry);
}

CArchiveStreamBuf* CArchiveStreamBuf::open(const char* name, std::ios_base::openmode mode) {
  if (m_entry != -1 || !m_archive || !name) return nullptr;
  int handle = -1;
  int archiveMode = (mode & std::ios_base::binary) ? kBigFileBinary : kBigFileText;
  if (!m_archive->Open(name, &handle, archiveMode) || handle == -1) return nullptr;
  setg(nullptr, nullptr, nullptr);
  setp(nullptr, nullptr);
  m_closeOnDestroy = true;
  m_entry = handle;
  m_state = std::mbstate_t();
  return this;
}

CArchiveStreamBuf::int_type CArchiveStreamBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
  char byte = traits_type::to_char_type(c);
  int written = 0;
  if (m_entry != -1 && m_archive && m_archive->Write(m_entry, &byte, 1, &written) && written == 1)
    return c;
  return traits_type::eof();  // archives are read-only
}

// Reached with nothing to give back in the get area: one byte back from the stream's position.
CArchiveStreamBuf::int_type CArchiveStreamBuf::pbackfail(int_type c) {
  if (m_entry == -1 || traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
  if (!m_archive->Seek(m_entry, -1 - Pending(), 1)) return traits_type::eof();
  Drop();
  return c;
}

CArchiveStreamBuf::int_type CArchiveStreamBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  Drop();
  if (m_entry == -1) return traits_type::eof();
  int n = 0;
  if (!m_archive->Read(m_entry, &m_char, 1, &n) || n != 1 || m_archive->IsEof(m_entry))
    return traits_type::eof();
  setg(&m_char, &m_char, &m_char + 1);
  return traits_type::to_int_type(m_char);
}

std::streamsize CArchiveStreamBuf::xsgetn(char_type* buffer, std::streamsize n) {
  if (n <= 0) return 0;
  std::streamsize done = 0;
  if (gptr() < egptr()) {
    buffer[done++] = *gptr();
    gbump(1);
  }
  if (m_entry == -1 || done == n) return done;
  Drop();  // the archive moves on: the kept character can no longer be given back
  int got = 0;
  m_archive->Read(m_entry, buffer + done,
                  static_cast<uint32_t>(std::min<std::streamsize>(n - done, INT32_MAX)), &got);
  return done + got;
}

CArchiveStreamBuf::pos_type CArchiveStreamBuf::Position() {
  pos_type position(off_type(m_archive->Tell(m_entry) - Pending()));
  position.state(m_state);
  return position;
}

CArchiveStreamBuf::pos_type CArchiveStreamBuf::seekoff(off_type offset, std::ios_base::seekdir way,
                                                       std::ios_base::openmode) {
  int origin;
  if (way == std::ios_base::beg)
    origin = 0;
  else if (way == std::ios_base::cur)
    origin = 1;
  else if (way == std::ios_base::end)
    origin = 2;
  else
    return pos_type(off_type(-1));
  if (m_entry == -1) return pos_type(off_type(-1));
  if (origin == 1) {
    if (offset == 0) return Position();  // a tell: nothing moves, the kept character stays
    offset -= Pending();
  }
  // The archive counts back from the end; a stream offset from the end counts forward.
  if (origin == 2) offset = -offset;
  if (offset < INT32_MIN || offset > INT32_MAX ||
      !m_archive->Seek(m_entry, static_cast<int>(offset), origin))
    return pos_type(off_type(-1));
  Drop();
  return Position();
}

CArchiveStreamBuf::pos_type CArchiveStreamBuf::seekpos(pos_type position, std::ios_base::openmode) {
  off_type offset = off_type(position);
  if (m_entry == -1 || offset < 0 || offset > INT32_MAX ||
      !m_archive->Seek(m_entry, static_cast<int>(offset), 0))
    return pos_type(off_type(-1));
  Drop();
  m_state = position.state();
  return Position();
}

std::streambuf* CArchiveStreamBuf::setbuf(char_type*, std::streamsize) {
  // The archive's stream is shared by every entry and outlives this buffer: a caller's buffer
  // cannot be lent to it.
  return nullptr;
}

int CArchiveStreamBuf::sync() {
  FILE* f = m_archive ? m_archive->GetArchiveFile() : nullptr;
  return f && std::fflush(f) < 0 ? -1 : 0;
}

CArchiveIStream::CArchiveIStream(std::unique_ptr<CArchiveStreamBuf> buffer)
    : std::istream(buffer.get()), m_buffer(std::move(buffer)) {}

CArchiveIStream::~CArchiveIStream() {
  rdbuf(nullptr);
  m_buffer.reset();
}

}  // namespace Vorngen
