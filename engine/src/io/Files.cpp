#include "engine/Files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Absolute, so a resolved path can be handed back in (to readText, to a renderer) and still
// name the same file whatever the search folders are.
std::string resolved(const fs::path& p) {
    std::error_code ec;
    const fs::path full = fs::absolute(p, ec);
    return (ec ? p : full).lexically_normal().string();
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

template <class Container>
std::optional<Container> readWhole(const std::string& path) {
    if (path.empty() || !isFile(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Container out;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec) out.reserve(static_cast<std::size_t>(size));
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return out;
}

}  // namespace

Files& Files::instance() {
    static Files files;
    return files;
}

void Files::setAssetRoot(const std::string& dir) {
    root_ = dir.empty() ? "." : dir;
}

void Files::setSearchPaths(const std::vector<std::string>& folders) {
    folders_ = folders;
}

std::string Files::fullPath(const std::string& name) const {
    if (name.empty()) return {};
    const fs::path wanted(name);
    if (wanted.is_absolute()) return isFile(wanted) ? name : std::string();
    const fs::path root(root_);
    for (const std::string& folder : folders_) {
        const fs::path base = fs::path(folder).is_absolute() ? fs::path(folder) : root / folder;
        const fs::path candidate = base / wanted;
        if (isFile(candidate)) return resolved(candidate);
    }
    const fs::path candidate = root / wanted;
    return isFile(candidate) ? resolved(candidate) : std::string();
}

std::optional<std::string> Files::readText(const std::string& name) const {
    return readWhole<std::string>(fullPath(name));
}

std::optional<std::vector<std::uint8_t>> Files::readBytes(const std::string& name) const {
    auto text = readWhole<std::string>(fullPath(name));
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

}  // namespace engine
