#include "engine/Texture.h"

namespace engine {

Texture::Texture(int w, int h, std::string path, void* handle, void (*destroy)(void*))
    : width_(w), height_(h), path_(std::move(path)), handle_(handle), destroy_(destroy) {}

Texture::~Texture() {
    if (handle_ && destroy_) destroy_(handle_);
}

}  // namespace engine
