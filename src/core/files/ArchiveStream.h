// Input streams over big-file archive entries: a buffer-less stream buffer and its istream.
#pragma once

#include <cwchar>
#include <istream>
#include <memory>
#include <streambuf>

class CBigFile;

// Bytes pass unchanged; every read goes to the archive, whose own stream does the buffering.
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
  int_type uflow() override;
  std::streamsize xsgetn(char_type* buffer, std::streamsize n) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir way,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  std::streambuf* setbuf(char_type* buffer, std::streamsize n) override;
  int sync() override;

 private:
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
