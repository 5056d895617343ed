// What the game loads before it shows anything: SDL_mixer and its codec libraries are not
// among the libraries mapped before main; a window loads them after start-up, for its sound,
// and a headless run never does. The HTTP and TLS libraries wait for a services server: a game
// without one never loads them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "GameProcess.h"

namespace {

namespace fs = std::filesystem;
using e2e::GameProcess;

fs::path scratch(const std::string& name) {
    const fs::path dir = fs::path(REDHOOD_TEST_TMP) / "e2e-startup" / (name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The dynamic loader's account of one run (LD_DEBUG=files): where main was reached, and where
// (if anywhere) a library was first named.
struct Loading {
    std::string log;
    std::size_t main() const { return log.find("transferring control"); }
    std::size_t named(const std::string& library) const { return log.find("file=" + library); }
};

Loading loadingOf(const std::vector<std::string>& args, const fs::path& dir) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--script", "-", "--data-dir", (dir / "data").string()});
    const auto run =
        GameProcess::run(all, dir, "wait 0.5\nquit\n",
                         e2e::environmentWith({{"LD_DEBUG", "files"}, {"SDL_AUDIODRIVER", "dummy"}}));
    EXPECT_EQ(run.status, 0) << run.err;
    return {run.err};
}

}  // namespace

TEST(StartupTest, TheSoundLibrariesAreLoadedOnlyAfterMainAndOnlyForAWindow) {
    const Loading headless = loadingOf({"--headless"}, scratch("headless"));
    ASSERT_NE(headless.main(), std::string::npos) << "no loader account (LD_DEBUG): " << headless.log;
    EXPECT_EQ(headless.named("libSDL2_mixer"), std::string::npos);
    EXPECT_EQ(headless.named("libfluidsynth"), std::string::npos);
    for (const char* http : {"libcpp-httplib", "libssl", "libcrypto", "libredhood-http"})
        EXPECT_EQ(headless.named(http), std::string::npos) << http;
    EXPECT_NE(headless.named("libSDL2_ttf"), std::string::npos);  // linked libraries are named

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const Loading window = loadingOf({"--window", "375x567"}, scratch("window"));
    ASSERT_NE(window.main(), std::string::npos);
    ASSERT_NE(window.named("libSDL2_mixer"), std::string::npos) << "the window loaded no mixer";
    EXPECT_GT(window.named("libSDL2_mixer"), window.main());
}
