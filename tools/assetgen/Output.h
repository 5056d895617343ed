#pragma once
// Everything the generator writes goes through here: single pictures, packed sheets, sounds and
// data files under the asset root, and a note of each picture for the contact sheet.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Font.h"
#include "Frame.h"

namespace assetgen {

class Output {
public:
    /// A picture as the player sees it, kept for the contact sheet.
    struct Shown {
        std::string name;
        std::shared_ptr<const Canvas> canvas;
        Stretch stretch;
        std::string group;
    };

    Output(std::filesystem::path root, const Font& font) : root_(std::move(root)), font_(font) {}

    const std::filesystem::path& root() const { return root_; }
    const Font& font() const { return font_; }

    /// Writes a single picture at relPath (a file name under the root).
    void picture(const std::string& relPath, Canvas canvas, Stretch shown, const std::string& group);
    /// Packs the frames into relDir/name.png and writes relDir/name.plist (format 2 or 3).
    void sheet(const std::string& relDir, const std::string& name, std::vector<Frame> frames, int format,
               const std::string& group);
    void file(const std::string& relPath, const std::string& bytes);
    void file(const std::string& relPath, const std::vector<unsigned char>& bytes);

    const std::vector<Shown>& shown() const { return shown_; }
    int filesWritten() const { return written_; }

private:
    std::filesystem::path root_;
    const Font& font_;
    std::vector<Shown> shown_;
    int written_ = 0;
};

}  // namespace assetgen
