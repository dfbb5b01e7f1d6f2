// Ogg Vorbis writer over libvorbisenc: headers, then the PCM in blocks, then the end of stream.
#include "authoring/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace authoring {

namespace {

// Without flush, libogg hands out a page only once enough data has gathered; with it, whatever is
// waiting comes out as a page. The page points into the stream's own buffers, so it is copied
// before the next call.
void AppendPages(ogg_stream_state& stream, std::string& out, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
  }
}

}  // namespace

std::string BuildOgg(const std::vector<int16_t>& samples, int channels, int rate, float quality) {
  if (channels < 1 || channels > 2 || rate <= 0) return {};
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
    vorbis_info_clear(&info);
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // The serial number is fixed, so it doesn't vary between runs.
  ogg_stream_init(&stream, 1);

  std::string out;
  ogg_packet id, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  // Vorbis requires the audio to begin on a fresh page, so the three header packets are forced out
  // before any sound is added.
  AppendPages(stream, out, true);

  const size_t frames = samples.size() / static_cast<size_t>(channels);
  constexpr size_t kBlock = 1024;
  for (size_t at = 0;; at += kBlock) {
    // The inner minimum keeps the unsigned subtraction from wrapping once at passes the end. 1500
    // frames give blocks of 1024 and 476, then 0.
    const size_t n = std::min(kBlock, frames - std::min(at, frames));
    if (n == 0) {
      // Writing zero frames tells the encoder that the stream ends. The loop below must still run
      // once after it to collect the last packets, which is why the break comes at the bottom.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      // Takes the interleaved samples apart into one array per channel, scaled to -1 up to just
      // under 1.
      for (size_t f = 0; f < n; ++f)
        for (int c = 0; c < channels; ++c)
          buffer[c][f] = samples[(at + f) * static_cast<size_t>(channels) + c] / 32768.0f;
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        AppendPages(stream, out, false);
      }
    }
    if (n == 0) break;
  }
  AppendPages(stream, out, true);

  // Cleared in reverse order of setup: the block and the analysis state refer to the info, which
  // therefore goes last.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace authoring
