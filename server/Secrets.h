#pragma once
// Identifiers and tokens from the operating system's random source.

#include <cstddef>
#include <string>

class Secrets {
public:
    /// bytes random bytes from getrandom(2), as lower-case hex; throws when the source fails.
    static std::string randomHex(std::size_t bytes);
    /// A number in [0, bound) from the same source.
    static unsigned randomBelow(unsigned bound);
    /// Compares two strings in time that does not depend on where they differ.
    static bool sameText(const std::string& a, const std::string& b);
};
