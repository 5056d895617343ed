#pragma once
#include <cstdint>
#include <string>

#include "engine/Ref.h"

namespace engine {

/// A picture in the renderer's memory. Created by the renderer (or, with no renderer, as a
/// size-only stand-in read from the image file's header so layout still works headless).
class Texture : public Ref {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    /// The file it came from ("" for generated textures).
    const std::string& path() const { return path_; }
    /// Backend data (an SDL texture, say); null for size-only textures.
    void* handle() const { return handle_; }
    /// Unique to this texture for the whole process (an address may be reused, this is not).
    std::uint64_t serial() const { return serial_; }

    Texture(int w, int h, std::string path, void* handle, void (*destroy)(void*));
    ~Texture() override;

private:
    int width_;
    int height_;
    std::string path_;
    void* handle_;
    void (*destroy_)(void*);
    std::uint64_t serial_;
};

}  // namespace engine
