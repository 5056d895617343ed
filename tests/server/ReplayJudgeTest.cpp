// What a replay's dumps must show for a run to be accepted, with the reason for each refusal.

#include <gtest/gtest.h>

#include "ReplayVerifier.h"
#include "RunRequest.h"

namespace {

RunRequest claim(std::int64_t score, std::int64_t perfect, std::int64_t good, std::int64_t miss, bool final,
                 std::vector<int> achievements) {
    RunRequest r;
    r.mode = 2;
    r.claimed[0] = score;
    r.claimed[1] = perfect;
    r.claimed[2] = good;
    r.claimed[3] = miss;
    r.final = final;
    r.achievements = std::move(achievements);
    return r;
}

std::string dump(const std::string& scene, int level, int mode, int score, int perfect, int good, int miss,
                 const std::string& unlocked) {
    return "{\"scene\":\"" + scene + "\",\"data\":{\"Level\":" + std::to_string(level) +
           ",\"Mode\":" + std::to_string(mode) + ",\"totalScore\":" + std::to_string(score) +
           ",\"Perfect\":" + std::to_string(perfect) + ",\"Good\":" + std::to_string(good) +
           ",\"Miss\":" + std::to_string(miss) + "},\"services\":{\"unlocked\":" + unlocked + "}}\n";
}

}  // namespace

TEST(ReplayJudgeTest, AcceptsOnlyAnExactMatchAndSaysWhatDiffers) {
    // Achievements are gathered over every dump (each lists what happened since the one before).
    const std::string finished = dump("level", 3, 2, 500, 20, 1, 0, "[4]") + "D/ a log line\n" +
                                 dump("finish", 6, 2, 1180, 60, 4, 2, "[0,2]");
    struct Case {
        const char* name;
        RunRequest run;
        std::string dumps;
        std::string reason;
    } cases[] = {
        {"exact", claim(1180, 60, 4, 2, true, {0, 2, 4}), finished, ""},
        {"forged score", claim(1200, 60, 4, 2, true, {0, 2, 4}), finished,
         "score 1200 claimed, 1180 replayed"},
        {"forged perfect", claim(1180, 61, 4, 2, true, {0, 2, 4}), finished,
         "perfect 61 claimed, 60 replayed"},
        {"hidden misses", claim(1180, 60, 4, 0, true, {0, 2, 4}), finished, "miss 0 claimed, 2 replayed"},
        {"extra achievement", claim(1180, 60, 4, 2, true, {0, 2, 4, 5}), finished,
         "achievements [0, 2, 4, 5] claimed, [0, 2, 4] replayed"},
        {"not finished", claim(1160, 50, 4, 2, true, {4}), dump("gameover", 3, 2, 1160, 50, 4, 2, "[4]"),
         "replay ends on level 3, not on the final screen"},
        {"finish not claimed", claim(1180, 60, 4, 2, false, {0, 2, 4}), finished,
         "replay reaches the final screen, the run says it did not"},
        {"other mode", claim(1180, 60, 4, 2, true, {0, 2, 4}),
         dump("finish", 6, 0, 1180, 60, 4, 2, "[0,2,4]"), "mode hard claimed, easy replayed"},
        {"no dump", claim(0, 0, 0, 0, false, {}), "garbage\n{not json\n", "replay gave no state to compare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Verdict v = ReplayVerifier::judge(c.run, c.dumps);
        EXPECT_EQ(v.accepted, c.reason.empty());
        EXPECT_EQ(v.reason, c.reason);
    }
    const Verdict ok = ReplayVerifier::judge(cases[0].run, finished);
    EXPECT_TRUE(ok.outcome.finished);
    EXPECT_EQ(ok.outcome.values[0], 1180);
    EXPECT_EQ(ok.outcome.values[3], 2);
}

TEST(ReplayJudgeTest, NamesAreOneToSixteenPrintableCharacters) {
    struct Case {
        std::string name;
        bool ok;
    } cases[] = {
        {"Player 0042", true},
        {"x", true},
        {"sixteen chars!!!", true},
        {"seventeen chars!!", false},
        {"", false},
        {"Zoë ✓ 狼", true},
        {"'); DROP TABLE players;--", false},  // too long, and harmless either way
        {"'; DROP--", true},                   // stored as it is, never interpreted
        {"tab\there", false},
        {"bell\x07", false},
        {"del\x7f", false},
        {"c1 \xc2\x85", false},
        {"broken \xc3", false},
        {"overlong \xc0\xaf", false},
        {"surrogate \xed\xa0\x80", false},
        {"sixteen ünïcödé!", true},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(RunRequest::validName(c.name, error), c.ok) << c.name << ": " << error;
    }
}
