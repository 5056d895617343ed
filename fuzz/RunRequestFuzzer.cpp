// The server's request checks on arbitrary bytes: a run body, a name body, and replay output
// read back as dumps. Whatever they accept stays in its ranges; nothing crashes or hangs.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ReplayVerifier.h"
#include "RunRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto run = RunRequest::parse(body, error)) {
        if (!error.empty() || run->run.empty() || run->run.size() > 64) std::abort();
        if (run->mode < 0 || run->mode > 2 || run->hearts < 0) std::abort();
        for (std::int64_t v : run->claimed)
            if (v < 0) std::abort();
        for (std::size_t i = 0; i < run->achievements.size(); ++i)
            if (run->achievements[i] < 0 || run->achievements[i] >= kAchievementCount ||
                (i > 0 && run->achievements[i] <= run->achievements[i - 1]))
                std::abort();
        (void)ReplayVerifier::judge(*run, run->inputs);
    } else if (error.empty()) {
        std::abort();
    }
    error.clear();
    if (const auto name = RunRequest::parseName(body, error)) {
        std::string again;
        if (!RunRequest::validName(*name, again)) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    (void)ReplayVerifier::judge(RunRequest{}, body);
    return 0;
}
