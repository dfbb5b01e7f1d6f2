// XviD fixture encoder over xvidcore: no B-frames, so each picture gives its frame at once.
#include "authoring/XvidWriter.h"

#include <xvid.h>

#include <cstring>

namespace authoring {

// Wraps one xvidcore encoder: the constructor starts the library and creates the encoder, Encode
// turns one picture into one frame, and the destructor destroys it. Each struct is zeroed and
// stamped with the API version before its call, since xvidcore checks that field. A setup step
// that fails returns early and leaves the handle null, after which Encode gives an empty result.
XvidClipEncoder::XvidClipEncoder(int width, int height, int quantiser, int keyEvery)
    : m_width(width), m_height(height), m_quantiser(quantiser) {
  xvid_gbl_init_t init;
  std::memset(&init, 0, sizeof init);
  init.version = XVID_VERSION;
  if (xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr) < 0) return;
  xvid_enc_create_t create;
  std::memset(&create, 0, sizeof create);
  create.version = XVID_VERSION;
  create.width = width;
  create.height = height;
  create.fincr = 1;
  create.fbase = 25;
  create.max_key_interval = keyEvery > 0 ? keyEvery : 250;
  if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0) return;
  m_handle = create.handle;
}

XvidClipEncoder::~XvidClipEncoder() {
  if (m_handle) xvid_encore(m_handle, XVID_ENC_DESTROY, nullptr, nullptr);
}

std::vector<uint8_t> XvidClipEncoder::Encode(const uint32_t* picture) {
  if (!m_handle) return {};
  // Room for the raw 32-bit picture plus 4096 bytes, so that headers fit even with a tiny picture;
  // 16 x 16 gives 5120. The cast comes first so that the product is not computed in int.
  std::vector<uint8_t> out(size_t(m_width) * m_height * 4 + 4096);
  xvid_enc_frame_t frame;
  std::memset(&frame, 0, sizeof frame);
  frame.version = XVID_VERSION;
  frame.bitstream = out.data();
  frame.length = static_cast<int>(out.size());
  frame.input.csp = XVID_CSP_BGRA;
  // The field is not const, but the encoder only reads the input picture.
  frame.input.plane[0] = const_cast<uint32_t*>(picture);
  frame.input.stride[0] = m_width * 4;
  frame.type = XVID_TYPE_AUTO;
  frame.quant = m_quantiser;
  xvid_enc_stats_t stats;
  std::memset(&stats, 0, sizeof stats);
  stats.version = XVID_VERSION;
  const int size = xvid_encore(m_handle, XVID_ENC_ENCODE, &frame, &stats);
  if (size <= 0) return {};
  out.resize(static_cast<size_t>(size));
  return out;
}

}  // namespace authoring
