#pragma once
// File look-up through ordered search folders, with the asset root searched last.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Files {
public:
    static Files& instance();
    /// The asset root (a directory). Relative search folders are under it.
    void setAssetRoot(const std::string& dir);
    const std::string& assetRoot() const { return root_; }
    /// Replaces the search folders; the asset root itself stays searched after them.
    void setSearchPaths(const std::vector<std::string>& folders);
    const std::vector<std::string>& searchPaths() const { return folders_; }
    /// Full path of the first existing match, or "" when none. Absolute names are taken as
    /// they are. A name found once is looked up again only when its file has gone (or the
    /// folders changed): a file added later to an earlier folder is not seen. Each search
    /// folder is listed when first searched: what is added to it later is seen once the
    /// folders are set again (the asset root itself is always looked in afresh).
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }
    /// Whole file through fullPath; nullopt when missing or unreadable.
    std::optional<std::string> readText(const std::string& name) const;
    std::optional<std::vector<std::uint8_t>> readBytes(const std::string& name) const;
    /// Where settings and records live (created on demand).
    void setWritablePath(const std::string& dir) { writable_ = dir; }
    const std::string& writablePath() const { return writable_; }

private:
    std::string root_ = ".";
    std::vector<std::string> folders_;
    std::string writable_ = ".";
    /// Whether the folder's listing has the name's first part (listing it the first time).
    bool mayHold(std::size_t folder, const std::string& base, const std::string& name) const;
    /// Names found so far and their full paths (the game asks for the same few files often).
    mutable std::unordered_map<std::string, std::string> found_;
    /// What each search folder held when first searched, in the order of the folders.
    mutable std::vector<std::optional<std::unordered_set<std::string>>> listings_;
};

}  // namespace engine
