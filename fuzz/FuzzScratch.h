#pragma once
// A private scratch folder for one fuzzing process: the loaders under test read files, so each
// input is written here first. Created on first use, removed when the process ends.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class FuzzScratch {
public:
    /// The process's folder (under $TMPDIR, else /tmp).
    static FuzzScratch& instance() {
        static FuzzScratch scratch;
        return scratch;
    }
    const std::filesystem::path& dir() const { return dir_; }

    /// Writes bytes to name inside the folder and returns its full path.
    std::string write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        const std::filesystem::path path = dir_ / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path.string();
    }

    /// Empties the folder (loaders may leave moved-aside or journal files behind).
    void clear() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir_, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }

    FuzzScratch(const FuzzScratch&) = delete;
    FuzzScratch& operator=(const FuzzScratch&) = delete;

private:
    FuzzScratch() {
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path base = tmp && *tmp ? tmp : "/tmp";
        dir_ = base / ("redhood-fuzz-" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::create_directories(dir_, ec);
    }
    ~FuzzScratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::filesystem::path dir_;
};
