// xvidcore decoding: global start-up once, a decoder per object, the stream size checked from the
// library's VOL statistics before a picture is written.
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

}  // namespace

CXvidDecoder::~CXvidDecoder() {
  if (m_handle) xvid_decore(m_handle, XVID_DEC_DESTROY, nullptr, nullptr);
}

bool CXvidDecoder::Create(int width, int height) {
  if (m_handle) xvid_decore(m_handle, XVID_DEC_DESTROY, nullptr, nullptr);
  m_handle = nullptr;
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
  const int csp = depth == 32 ? XVID_CSP_BGRA : depth == 16 ? XVID_CSP_RGB565 : XVID_CSP_RGB555;
  while (size > 0) {
    xvid_dec_frame_t frame;
    std::memset(&frame, 0, sizeof frame);
    frame.version = XVID_VERSION;
    frame.bitstream = const_cast<uint8_t*>(data);
    frame.length = static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
    frame.output.csp = csp;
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
        return false;
      }
    } else if (stats.type > 0) {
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
