#pragma once
// SHA-256 of a byte string, as lower-case hex. The server keeps only this of a player's token.

#include <string>
#include <string_view>

class Sha256 {
public:
    static std::string hex(std::string_view data);
};
