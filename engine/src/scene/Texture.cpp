/*
 * Ties a handle to the object's lifetime: the destructor passes it to the given destroy function,
 * if both are set.
 */
#include "engine/Texture.h"

#include <atomic>

namespace engine {
namespace {

// Counts from 1; being atomic, it gives textures made on different threads different numbers.
std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> made{0};
    return ++made;
}

}  // namespace

Texture::Texture(int w, int h, std::string path, void* handle, void (*destroy)(void*))
    : width_(w),
      height_(h),
      path_(std::move(path)),
      handle_(handle),
      destroy_(destroy),
      serial_(nextSerial()) {}

Texture::~Texture() {
    if (handle_ && destroy_) destroy_(handle_);
}

}  // namespace engine
