/*
 * Turns float samples into a complete MP3 stream in memory, with a fresh LAME encoder for each
 * call. The settings must be in place before lame_init_params; then come the chunks, the flush and
 * last the info frame, which is complete only once everything is encoded. A failure is thrown as
 * an exception, and the smart pointer closes the encoder on every way out.
 */
#include "Mp3.h"

#include <lame/lame.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace assetgen {
namespace {

struct LameDeleter {
    void operator()(lame_global_flags* f) const { lame_close(f); }
};

// Swallows LAME's own messages; encodeMp3 reports failures from the return codes instead.
void quiet(const char*, va_list) {}

}  // namespace

std::vector<unsigned char> encodeMp3(const std::vector<float>& samples, int kbps) {
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) throw std::runtime_error("cannot start the MP3 encoder");
    lame_global_flags* gf = lame.get();
    lame_set_errorf(gf, quiet);
    lame_set_debugf(gf, quiet);
    lame_set_msgf(gf, quiet);
    lame_set_in_samplerate(gf, kSampleRate);
    lame_set_out_samplerate(gf, kSampleRate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, kbps);
    lame_set_VBR(gf, vbr_off);
    // Quality 7 is LAME's fast setting: clean enough for these simple sounds, and quick to build.
    lame_set_quality(gf, 7);
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_write_id3tag_automatic(gf, 0);
    lame_set_num_samples(gf, static_cast<unsigned long>(samples.size()));
    if (lame_init_params(gf) < 0) throw std::runtime_error("the MP3 encoder refused its settings");

    std::vector<unsigned char> out;
    // LAME's worst case for one call is 1.25 bytes per sample plus 7200, so a chunk of 8192
    // samples needs up to 17440 bytes. Keep this in step with kChunk.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(1.25 * 8192 + 7200));
    constexpr std::size_t kChunk = 8192;
    for (std::size_t at = 0; at < samples.size(); at += kChunk) {
        const int n = static_cast<int>(std::min(kChunk, samples.size() - at));
        // With one input channel the right-hand buffer is not used. The last chunk may be short:
        // 20000 samples go in as 8192, 8192 and 3616.
        const int got = lame_encode_buffer_ieee_float(gf, samples.data() + at, nullptr, n, buffer.data(),
                                                      static_cast<int>(buffer.size()));
        if (got < 0) throw std::runtime_error("MP3 encoding failed");
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    const int tail = lame_encode_flush(gf, buffer.data(), static_cast<int>(buffer.size()));
    if (tail < 0) throw std::runtime_error("MP3 encoding failed");
    out.insert(out.end(), buffer.begin(), buffer.begin() + tail);
    // The stream starts with a placeholder info frame; put the finished one in its place.
    const std::size_t tagSize = lame_get_lametag_frame(gf, buffer.data(), buffer.size());
    if (tagSize > 0 && tagSize <= out.size())
        std::copy(buffer.begin(), buffer.begin() + tagSize, out.begin());
    return out;
}

}  // namespace assetgen
