// Memory over a long headless session: 200 whole games in one process, each from level 1 to
// the final screen (or the game-over screen) played by the bot, then back to the menu by its
// button and the next one started there, in the three modes in turn, with nobody asking for a
// dump. The resident size is read on the menu after each game; what it grows between game 20
// (the caches full, the stores open) and game 200 is what a session of hundreds of games keeps
// for ever. The goal is at most 1 MB. Most of what it still grows is the log filling its
// window of the latest 10000 lines (by about game 120); after that it is about half a kilobyte a
// game, the local leaderboard records of each game.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "GameSession.h"

namespace {

constexpr int kGames = 200;
constexpr int kSettled = 20;
constexpr long kGoalKb = 1024;
// A game the bot has not ended after this long never ends.
constexpr int kGameLimitFrames = 60 * 60 * 20;

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void tap(GameSession& session, float x, float y) {
    engine::Runtime::instance().queueTouch(engine::TouchPhase::Began, 0, {x, y});
    session.step();
    engine::Runtime::instance().queueTouch(engine::TouchPhase::Ended, 0, {x, y});
    session.step();
}

void stepSeconds(GameSession& session, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) session.step();
}

}  // namespace

int main() {
    SessionOptions options;
    options.seed = 17;
    GameSession session(options);
    if (!session.ok()) {
        std::fprintf(stderr, "bench_soak: the game did not start\n");
        return 1;
    }
    stepSeconds(session, 3);
    long settled = 0, last = 0, peak = 0;
    int won = 0;
    for (int game = 1; game <= kGames; ++game) {
        GameSession::startLevel(1, game % 3);
        int frames = 0;
        for (;; ++frames) {
            const std::string kind = GameSession::scene();
            if ((kind == "finish" || kind == "gameover") && !engine::Runtime::instance().isTransitioning())
                break;
            if (frames > kGameLimitFrames) {
                std::fprintf(stderr, "bench_soak: game %d never ended\n", game);
                return 1;
            }
            session.step();
        }
        won += GameSession::scene() == "finish";
        // The final screen's menu button grows in at 15 % of the screen's height; the game-over
        // screen's own menu button is left alone: the next game starts from where it is.
        stepSeconds(session, 2);
        if (GameSession::scene() == "finish") tap(session, 375, 170);
        stepSeconds(session, 2);
        last = residentKb();
        peak = std::max(peak, last);
        if (game == kSettled) settled = last;
    }
    std::printf(
        "  %d headless games in one process (%d won): resident %ld kB after game %d, %ld kB after game %d\n",
        kGames, won, settled, kSettled, last, kGames);
    std::printf("  growth from game %d to game %d: %ld kB (goal: at most %ld kB); peak %ld kB\n", kSettled,
                kGames, last - settled, kGoalKb, peak);
    return last - settled <= kGoalKb ? 0 : 2;
}
