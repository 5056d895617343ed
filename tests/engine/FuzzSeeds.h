#pragma once
// The small files the loader tests make are good seeds for the fuzz targets: they are ours, and
// each exercises a case the tests cared about. When REDHOOD_FUZZ_SEEDS names a folder (scripts/
// fuzz sets it and runs these tests first), a frame list or particle file a test writes is also
// kept there, under the fuzz target's name, for the fuzzer to start from.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace engine::test {

inline void keepAsFuzzSeed(const std::string& name, const std::string& bytes) {
    const char* root = std::getenv("REDHOOD_FUZZ_SEEDS");
    if (!root || !*root || !name.ends_with(".plist")) return;
    const char* target = bytes.find("maxParticles") != std::string::npos ? "particles"
                         : bytes.find("frames") != std::string::npos     ? "frame_list"
                                                                         : nullptr;
    if (!target) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A test may write several files under one name: each is kept.
    std::string file = std::string(info ? info->name() : "test") + "-" +
                       std::to_string(std::hash<std::string>{}(bytes) % 1000000) + "-" + name;
    for (char& c : file)
        if (c == '/') c = '-';
    const std::filesystem::path dir = std::filesystem::path(root) / target;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::ofstream(dir / file, std::ios::binary) << bytes;
}

}  // namespace engine::test
