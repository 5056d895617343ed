#pragma once
// MP3 encoding of synthesised mono sound with LAME: 44.1 kHz, constant bit rate, no ID3 tags,
// and the LAME info frame filled in so that players can trim the encoder's start-up delay.

#include <vector>

namespace assetgen {

inline constexpr int kSampleRate = 44100;

/// Encodes samples in -1..1 at kSampleRate; throws std::runtime_error when LAME fails.
std::vector<unsigned char> encodeMp3(const std::vector<float>& samples, int kbps);

}  // namespace assetgen
