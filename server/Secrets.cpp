/*
 * Draws bytes from the kernel's random source, turns them into hex text or a bounded number, and
 * compares strings without stopping at the first difference. Both generators go through fill,
 * which completes the whole buffer or throws, so a caller does not receive partly random output.
 */
#include "Secrets.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace {

void fill(unsigned char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // getrandom may deliver fewer bytes than asked, or be interrupted by a signal, so each
        // pass asks for the rest.
        const ssize_t got = getrandom(out + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the system's random source failed");
        }
        done += static_cast<std::size_t>(got);
    }
}

}  // namespace

std::string Secrets::randomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    fill(raw.data(), raw.size());
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xf];
    }
    return out;
}

unsigned Secrets::randomBelow(unsigned bound) {
    unsigned value = 0;
    fill(reinterpret_cast<unsigned char*>(&value), sizeof value);
    return bound == 0 ? 0 : value % bound;
}

bool Secrets::sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
