// xvidcore decoding: global start-up once, a decoder per object, the stream size checked from the
// library's VOL statistics before a picture is written, and a fresh decoder after a VOL of
// another size.
#include "video/player/XvidDecoder.h"

#include <xvid.h>

#include <cstring>
#include <mutex>

#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

bool InitXvid() {
  static std::once_flag once;
  static int result = -1;
  std::call_once(once, [] {
    xvid_gbl_init_t init;
    std::memset(&init, 0, sizeof init);
    init.version = XVID_VERSION;
    result = xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  });
  return result >= 0;
}

// The offset of the first VOL start code (00 00 01 20..2F) in the data; size when there is none.
size_t FindVolStartCode(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 3 < size; ++i)
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0xF0) == 0x20)
      return i;
  return size;
}

}  // namespace

CXvidDecoder::~CXvidDecoder() {
  if (m_handle) xvid_decore(m_handle, XVID_DEC_DESTROY, nullptr, nullptr);
}

bool CXvidDecoder::Create(int width, int height) {
  if (m_handle) xvid_decore(m_handle, XVID_DEC_DESTROY, nullptr, nullptr);
  m_handle = nullptr;
  m_sized = false;
  m_width = width;
  m_height = height;
  if (!InitXvid()) {
    LogMessage("Erreur( CXvidDecoder \\ Create ) : xvidcore ne démarre pas\n");
    return false;
  }
  xvid_dec_create_t create;
  std::memset(&create, 0, sizeof create);
  create.version = XVID_VERSION;
  if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) < 0 || !create.handle) {
    LogMessage("Erreur( CXvidDecoder \\ Create ) : décodeur XviD impossible\n");
    return false;
  }
  m_handle = create.handle;
  return true;
}

bool CXvidDecoder::Decode(const uint8_t* data, size_t size, int depth, void* destination,
                          int pitchBytes) {
  if (!m_handle || !data || !destination) return false;
  // Until a VOL of the expected size, the library's picture size is not known to be ours: the
  // library reads from the first VOL on (data without one is refused unread), and nothing is
  // written before that VOL is checked.
  if (!m_sized) {
    const size_t vol = FindVolStartCode(data, size);
    if (vol == size) {
      LogMessage("Erreur( CXvidDecoder \\ Decode ) : image XviD avant un en-tête VOL de %dx%d\n",
                 m_width, m_height);
      return false;
    }
    data += vol;
    size -= vol;
  }
  // Grown only for a larger frame than any before.
  if (m_padded.size() < size + kInputPadding) m_padded.resize(size + kInputPadding);
  std::memcpy(m_padded.data(), data, size);
  std::memset(m_padded.data() + size, 0, kInputPadding);
  data = m_padded.data();
  const int csp = depth == 32 ? XVID_CSP_BGRA : depth == 16 ? XVID_CSP_RGB565 : XVID_CSP_RGB555;
  while (size > 0) {
    xvid_dec_frame_t frame;
    std::memset(&frame, 0, sizeof frame);
    frame.version = XVID_VERSION;
    frame.bitstream = const_cast<uint8_t*>(data);
    frame.length = static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
    frame.output.csp = m_sized ? csp : XVID_CSP_NULL;
    frame.output.plane[0] = destination;
    frame.output.stride[0] = pitchBytes;
    xvid_dec_stats_t stats;
    std::memset(&stats, 0, sizeof stats);
    stats.version = XVID_VERSION;
    const int used = xvid_decore(m_handle, XVID_DEC_DECODE, &frame, &stats);
    if (used < 0) {
      LogMessage("Erreur( CXvidDecoder \\ Decode ) : flux XviD refusé (%d)\n", used);
      return false;
    }
    if (stats.type == XVID_TYPE_VOL) {
      if (stats.data.vol.width != m_width || stats.data.vol.height != m_height) {
        LogMessage("Erreur( CXvidDecoder \\ Decode ) : image XviD de %dx%d, le film %dx%d\n",
                   stats.data.vol.width, stats.data.vol.height, m_width, m_height);
        // The library now works at the other size: a fresh decoder waits for a VOL of ours.
        Create(m_width, m_height);
        return false;
      }
      m_sized = true;
    } else if (stats.type > 0 && m_sized) {
      return true;
    }
    if (used == 0 || static_cast<size_t>(used) > size) break;
    data += used;
    size -= static_cast<size_t>(used);
  }
  LogMessage("Erreur( CXvidDecoder \\ Decode ) : pas d'image XviD\n");
  return false;
}

}  // namespace Vorngen
