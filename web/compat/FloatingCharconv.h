#pragma once
// The floating-point std::from_chars and std::to_chars for the web build: the C++ library that
// Debian's emscripten 3.1.6 brings has them only for integers. Included ahead of every source
// of the web build (web/CMakeLists.txt); the desktop's own library has them and never sees this.
// Same results for what the game reads and writes: the "C" locale's decimal forms, no leading
// '+' or space, no hex; shortest round-trip output, fixed or scientific, whichever is shorter.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace redhood_web {

template <class T>
std::from_chars_result parseFloating(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || *p == '+' || *p == ' ' || *p == '\t' || *p == '\n')
        return {first, std::errc::invalid_argument};
    // A hex prefix is not part of the general format: only its "0" is read.
    std::size_t length = static_cast<std::size_t>(last - first);
    if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        length = static_cast<std::size_t>(p + 1 - first);
    const std::string text(first, length);
    char* end = nullptr;
    errno = 0;
    const T parsed = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text.c_str(), &end))
                                                : static_cast<T>(std::strtod(text.c_str(), &end));
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && std::isinf(parsed)) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc()};
}

template <class T>
std::to_chars_result formatFloating(char* first, char* last, T value) {
    std::string out;
    if (std::isnan(value)) {
        out = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        out = value < 0 ? "-inf" : "inf";
    } else if (value == 0) {
        out = std::signbit(value) ? "-0" : "0";
    } else {
        // The fewest significant digits that read back as the same value.
        char sci[64];
        const int most = sizeof(T) == sizeof(float) ? 9 : 17;
        for (int digits = 1; digits <= most; ++digits) {
            std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
            const T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(sci, nullptr))
                                                      : static_cast<T>(std::strtod(sci, nullptr));
            if (back == value) break;
        }
        // sci is "[-]D[.DDD]e[+-]XX": the digits and the exponent.
        const bool negative = sci[0] == '-';
        const char* e = std::strchr(sci, 'e');
        std::string digits;
        for (const char* c = sci + (negative ? 1 : 0); c < e; ++c)
            if (*c != '.') digits += *c;
        const int exponent = std::atoi(e + 1);
        std::string scientific = digits.substr(0, 1);
        if (digits.size() > 1) scientific += "." + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+',
                      exponent < 0 ? -exponent : exponent);
        scientific += exp;
        std::string fixed;
        const int n = static_cast<int>(digits.size());
        if (exponent >= n - 1) {
            fixed = digits + std::string(static_cast<std::size_t>(exponent - (n - 1)), '0');
        } else if (exponent >= 0) {
            fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                    digits.substr(static_cast<std::size_t>(exponent + 1));
        } else {
            fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
        out = (negative ? "-" : "") + (scientific.size() < fixed.size() ? scientific : fixed);
    }
    if (static_cast<std::size_t>(last - first) < out.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

}  // namespace redhood_web

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return redhood_web::parseFloating(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return redhood_web::parseFloating(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return redhood_web::formatFloating(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return redhood_web::formatFloating(first, last, value);
}
}  // namespace std
