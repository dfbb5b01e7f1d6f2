// Input streams over big-file archive entries: a buffer-less stream buffer and its istream.
#pragma once

#include <cwchar>
#include <istream>
#include <memory>
#include <streambuf>

namespace Vorngen {

class CBigFile;

// Bytes pass unchanged; reads go to the archive, whose own stream does the buffering. The one
// character that a look-ahead (underflow) reads is kept in the get area, so reading character
// by character never steps back (which, in a compressed entry, decodes again from the start).
class CArchiveStreamBuf : public std::streambuf {
 public:
  explicit CArchiveStreamBuf(std::shared_ptr<CBigFile> archive);
  ~CArchiveStreamBuf() override;

  // Opens the entry; the buffer itself, or null (already open, or not found).
  CArchiveStreamBuf* open(const char* name, std::ios_base::openmode mode);
  int EntryHandle() const { return m_entry; }

 protected:
  int_type overflow(int_type c) override;
  int_type pbackfail(int_type c) override;
  int_type underflow() override;
  std::streamsize xsgetn(char_type* buffer, std::streamsize n) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir way,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  std::streambuf* setbuf(char_type* buffer, std::streamsize n) override;
  int sync() override;

 private:
  // The kept character (0 or 1): the archive stands that far past the stream's position.
  int Pending() const { return static_cast<int>(egptr() - gptr()); }
  void Drop() { setg(nullptr, nullptr, nullptr); }
  pos_type Position();

  char m_char = 0;
  std::mbstate_t m_state{};
  bool m_closeOnDestroy = false;
  int m_entry = -1;
  std::shared_ptr<CBigFile> m_archive;
};

// Owns its CArchiveStreamBuf; destroying the stream closes the entry.
class CArchiveIStream : public std::istream {
 public:
  explicit CArchiveIStream(std::unique_ptr<CArchiveStreamBuf> buffer);
  ~CArchiveIStream() override;
  CArchiveStreamBuf* Buffer() const { return m_buffer.get(); }

 private:
  std::unique_ptr<CArchiveStreamBuf> m_buffer;
};

}  // namespace Vorngen
