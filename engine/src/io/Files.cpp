#include "engine/Files.h"

#include <sys/stat.h>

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

// A look-up that finds nothing tries every folder, and the game makes some on every tap:
// candidates are plain strings checked with one stat each, not parsed paths.
bool isFileAt(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string joined(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + '/' + name;
}

template <class Container>
std::optional<Container> readWhole(const std::string& path) {
    if (path.empty() || !isFile(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Container out;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // One read of the size the file has (a character at a time was most of the cost of the
    // particle file read on every tap); whatever it has grown by meanwhile follows.
    if (!ec && size > 0) {
        out.resize(static_cast<std::size_t>(size));
        in.read(out.data(), static_cast<std::streamsize>(size));
        out.resize(static_cast<std::size_t>(in.gcount()));
        if (in.eof()) return in.bad() ? std::nullopt : std::optional<Container>(std::move(out));
    }
    out.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    found_.clear();
    listings_.clear();
}

void Files::setSearchPaths(const std::vector<std::string>& folders) {
    folders_ = folders;
    found_.clear();
    listings_.clear();
}

// A folder is listed once, the first time a name is looked for in it: a name whose first part
// is not there costs nothing more, where a stat of a path that does not exist costs a walk of
// the path for each folder (most names are in one folder of eleven).
bool Files::mayHold(std::size_t folder, const std::string& base, const std::string& name) const {
    const std::string first = name.substr(0, name.find('/'));
    if (first == "." || first == "..") return true;
    if (listings_.size() != folders_.size()) listings_.assign(folders_.size(), std::nullopt);
    std::optional<std::unordered_set<std::string>>& listing = listings_[folder];
    if (!listing) {
        listing.emplace();
        std::error_code ec;
        for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
            listing->insert(it->path().filename().string());
    }
    return listing->contains(first);
}

// A name found before costs one check that its file is still there instead of one per search
// folder: every tap of the game looks up a picture and a particle file.
std::string Files::fullPath(const std::string& name) const {
    if (name.empty()) return {};
    const fs::path wanted(name);
    if (wanted.is_absolute()) return isFile(wanted) ? name : std::string();
    if (const auto it = found_.find(name); it != found_.end()) {
        if (isFileAt(it->second)) return it->second;
        found_.erase(it);
    }
    std::string path;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        const std::string& folder = folders_[i];
        const std::string base = !folder.empty() && folder.front() == '/' ? folder : joined(root_, folder);
        if (!mayHold(i, base, name)) continue;
        const std::string candidate = joined(base, name);
        if (isFileAt(candidate)) {
            path = resolved(candidate);
            break;
        }
    }
    if (path.empty()) {
        const std::string candidate = joined(root_, name);
        if (isFileAt(candidate)) path = resolved(candidate);
    }
    if (!path.empty()) found_.emplace(name, path);
    return path;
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
