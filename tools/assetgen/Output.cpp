/*
 * Writes pictures, sheets and data under the root, counts the files, and keeps the canvas of each
 * picture and sheet frame with its stretch and group. Nothing here is locked, so one Output must
 * not be used by two threads at once.
 */
#include "Output.h"

#include <fstream>
#include <stdexcept>

#include "SheetPacker.h"

namespace assetgen {

void Output::picture(const std::string& relPath, Canvas canvas, Stretch shown, const std::string& group) {
    canvas.writePng(root_ / relPath);
    ++written_;
    const std::string name = std::filesystem::path(relPath).filename().string();
    shown_.push_back({name, std::make_shared<const Canvas>(std::move(canvas)), shown, group});
}

void Output::sheet(const std::string& relDir, const std::string& name, std::vector<Frame> frames, int format,
                   const std::string& group) {
    // Packing reads the frames' canvases, so it must come before the loop below moves them away.
    const PackedSheet packed = packSheet(frames);
    const std::filesystem::path dir = relDir.empty() ? root_ : root_ / relDir;
    packed.texture.writePng(dir / (name + ".png"));
    ++written_;
    // An empty relDir must not leave a leading slash: joining the root with an absolute path would
    // drop the root.
    file((relDir.empty() ? "" : relDir + "/") + name + ".plist",
         frameListPlist(packed, name + ".png", format));
    for (Frame& f : frames)
        shown_.push_back({f.name, std::make_shared<const Canvas>(std::move(f.canvas)), f.stretch, group});
}

void Output::file(const std::string& relPath, const std::string& bytes) {
    const std::filesystem::path path = root_ / relPath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
    ++written_;
}

void Output::file(const std::string& relPath, const std::vector<unsigned char>& bytes) {
    // Copying by range keeps zero bytes, which sound data may contain.
    file(relPath, std::string(bytes.begin(), bytes.end()));
}

}  // namespace assetgen
