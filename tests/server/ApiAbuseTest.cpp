// What a hostile or broken client can send, and what the server answers: each bad request is
// a 4xx with a reason and changes nothing; a run that replays differently is refused with why.

#include <gtest/gtest.h>

#include "ServerFixture.h"

using namespace servertest;

namespace {

json withInputs(json run, const std::string& inputs) {
    run["inputs"] = inputs;
    return run;
}

/// The inputs with every third touch of the middle taken out: a run someone edited.
std::string tampered(const std::string& inputs) {
    std::istringstream in(inputs);
    std::string out;
    int downs = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("down ", 0) == 0 && ++downs % 3 == 0 && downs > 20 && downs < 200) continue;
        out += line + "\n";
    }
    return out;
}

}  // namespace

TEST(ApiAbuseTest, BadRequestsAreRefusedWithAReasonAndChangeNothing) {
    ServerFixture server("abuse-table");
    const json player = server.newPlayer();
    const std::string token = player["token"];
    const RecordedRun valid = recordRun(server.dir(), "easy", 3, "valid");
    ASSERT_TRUE(valid.body.is_object());

    const auto edited = [&](const std::function<void(json&)>& change) {
        json b = valid.body;
        b["run"] = "edited";
        change(b);
        return b.dump();
    };
    std::string deep(100, '[');
    struct Case {
        const char* name;
        std::string method, path, body, token;
        int status;
        std::string reason;
        std::string type = "application/json";
    } cases[] = {
        {"body over 256 KiB", "POST", "/v1/runs", std::string(300 * 1024, ' '), token, 413, "larger"},
        {"malformed JSON", "POST", "/v1/runs", "{\"run\": ", token, 400, "not valid JSON"},
        {"not an object", "POST", "/v1/runs", "[1, 2]", token, 400, "not a JSON object"},
        {"nested deeply", "POST", "/v1/runs", deep, token, 400, "nested too deeply"},
        {"unknown field", "POST", "/v1/runs", edited([](json& b) { b["cheat"] = true; }), token, 400,
         "unknown field \"cheat\""},
        {"unknown claim", "POST", "/v1/runs", edited([](json& b) { b["claimed"]["lives"] = 9; }), token, 400,
         "unknown field \"claimed.lives\""},
        {"missing claim", "POST", "/v1/runs", edited([](json& b) { b["claimed"].erase("score"); }), token,
         400, "missing field \"claimed.score\""},
        {"negative score", "POST", "/v1/runs", edited([](json& b) { b["claimed"]["score"] = -5; }), token,
         400, "claimed.score is impossible"},
        {"score as text", "POST", "/v1/runs", edited([](json& b) { b["claimed"]["score"] = "9999"; }), token,
         400, "claimed.score is impossible"},
        {"huge perfect", "POST", "/v1/runs", edited([](json& b) { b["claimed"]["perfect"] = 1e12; }), token,
         400, "claimed.perfect is impossible"},
        {"no such achievement", "POST", "/v1/runs", edited([](json& b) {
             b["claimed"]["achievements"] = {0, 9};
         }),
         token, 400, "no such achievement"},
        {"no such mode", "POST", "/v1/runs", edited([](json& b) { b["mode"] = "nightmare"; }), token, 400,
         "mode must be"},
        {"negative seed", "POST", "/v1/runs", edited([](json& b) { b["seed"] = -1; }), token, 400,
         "seed must be"},
        {"bad run id", "POST", "/v1/runs", edited([](json& b) { b["run"] = "../../etc"; }), token, 400,
         "run must be"},
        {"screenshot in inputs", "POST", "/v1/runs",
         edited([](json& b) { b["inputs"] = b["inputs"].get<std::string>() + "screenshot /tmp/x.png\n"; }),
         token, 400, "\"screenshot\" is not something a player does"},
        {"other seed in inputs", "POST", "/v1/runs", edited([](json& b) { b["seed"] = 4; }), token, 400,
         "inputs seed differs"},
        {"endless inputs", "POST", "/v1/runs",
         edited([](json& b) { b["inputs"] = b["inputs"].get<std::string>() + "frames 500000\n"; }), token,
         400, "longer than two hours"},
        {"control character", "POST", "/v1/runs",
         edited([](json& b) { b["inputs"] = b["inputs"].get<std::string>() + "key d\x1b[2J\n"; }), token, 400,
         "control character"},
        {"wrong token", "POST", "/v1/runs", valid.body.dump(), "0123abcd", 401, "wrong or missing token"},
        {"no token", "POST", "/v1/runs", valid.body.dump(), "", 401, "wrong or missing token"},
        {"name too long", "PUT", "/v1/players/" + player["player"].get<std::string>() + "/name",
         "{\"name\": \"seventeen chars!!\"}", token, 400, "1 to 16 characters"},
        {"someone else's name", "PUT", "/v1/players/0000/name", "{\"name\": \"x\"}", token, 401, "wrong"},
        {"no such board", "GET", "/v1/leaderboards/7", "", "", 404, "no such leaderboard"},
        {"limit zero", "GET", "/v1/leaderboards/0?limit=0", "", "", 400, "limit must be 1 to 100"},
        {"no such mode on a board", "GET", "/v1/leaderboards/0?mode=x", "", "", 400, "mode must be"},
        {"no such run", "GET", "/v1/runs/nothere", "", "", 404, "no such run"},
        {"no such endpoint", "GET", "/v2/everything", "", "", 404, "no such endpoint"},
        // Not JSON and not sent as JSON: the answer says what to send. JSON sent under another
        // type is still read.
        {"a form for a run", "POST", "/v1/runs", "run=x&score=9", token, 415,
         "Content-Type \"application/x-www-form-urlencoded\"; send it as JSON with Content-Type: "
         "application/json",
         "application/x-www-form-urlencoded"},
        {"a name as text", "PUT", "/v1/players/" + player["player"].get<std::string>() + "/name", "Wolf",
         token, 415, "send it as JSON", "text/plain"},
        {"JSON as text", "POST", "/v1/runs", edited([](json& b) { b["cheat"] = true; }), token, 400,
         "unknown field", "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = server.call(c.method, c.path, c.body, c.token, c.type);
        EXPECT_EQ(a.status, c.status);
        ASSERT_TRUE(a.body.is_object()) << a.status;
        EXPECT_NE(a.body.value("error", "").find(c.reason), std::string::npos) << a.body.dump();
    }
    EXPECT_TRUE(server.storage().queuedRuns(100).empty());
    EXPECT_FALSE(server.storage().run("edited"));
    EXPECT_TRUE(server.storage().top(0, kModeAll, 10).empty());
    EXPECT_TRUE(server.storage().player(player["player"])->name.rfind("Player ", 0) == 0);
}

TEST(ApiAbuseTest, RunsThatReplayDifferentlyAreRefusedAndARunSentTwiceCountsOnce) {
    ServerFixture server("abuse-replay");
    const json player = server.newPlayer();
    const std::string token = player["token"];
    const RecordedRun valid = recordRun(server.dir(), "hard", 5, "hard5");
    ASSERT_TRUE(valid.body.is_object());
    const json& claimed = valid.body["claimed"];

    json forged = valid.body, altered = valid.body, other = valid.body, truncated = valid.body;
    forged["run"] = "forged";
    forged["claimed"]["score"] = claimed["score"].get<int>() + 20;
    altered = withInputs(altered, tampered(valid.body["inputs"]));
    altered["run"] = "altered";
    other["run"] = "other-version";
    other["version"] = "0.9.0";
    const std::string inputs = valid.body["inputs"];
    truncated = withInputs(truncated, inputs.substr(0, inputs.rfind('\n', inputs.size() / 3) + 1));
    truncated["run"] = "truncated";
    struct Case {
        const json* run;
        std::string reason;
    } cases[] = {
        {&forged, "score " + std::to_string(forged["claimed"]["score"].get<int>()) + " claimed, " +
                      std::to_string(claimed["score"].get<int>()) + " replayed"},
        {&altered, ""},  // whatever differs first
        {&other, "game version differs"},
        {&truncated, ", not on the final screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((*c.run)["run"].get<std::string>());
        const Answer a = server.call("POST", "/v1/runs?wait=30", c.run->dump(), token);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body["status"], "refused");
        const std::string reason = a.body["reason"].is_string() ? a.body["reason"].get<std::string>() : "";
        EXPECT_FALSE(reason.empty());
        EXPECT_NE(reason.find(c.reason), std::string::npos) << a.body.dump();
    }
    EXPECT_TRUE(server.storage().top(0, kModeAll, 10).empty());
    EXPECT_TRUE(server.storage().achievements(player["player"]).empty());

    // The true run, then the same again (its answer lost, say): one entry, same answer.
    for (int i = 0; i < 2; ++i) {
        const Answer a = server.call("POST", "/v1/runs?wait=30", valid.body.dump(), token);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body["status"], "verified") << a.body.dump();
    }
    const Answer board = server.call("GET", "/v1/leaderboards/0?mode=hard");
    ASSERT_EQ(board.body["entries"].size(), 1u);
    EXPECT_EQ(board.body["entries"][0]["value"], claimed["score"]);
    EXPECT_EQ(board.body["entries"][0]["player"], player["player"]);
    EXPECT_EQ(server.call("GET", "/v1/players/" + player["player"].get<std::string>() + "/achievements")
                  .body["achievements"],
              claimed["achievements"]);

    // The same run id from someone else is not theirs to take.
    const json thief = server.newPlayer();
    const Answer stolen = server.call("POST", "/v1/runs", valid.body.dump(), thief["token"]);
    EXPECT_EQ(stolen.status, 409);
    EXPECT_EQ(server.call("GET", "/v1/leaderboards/0").body["entries"].size(), 1u);
}

TEST(ApiAbuseTest, AFloodFromOnePlayerIsRateLimited) {
    ServicesApi::Limits limits;
    limits.runsPerMinute = 6;
    limits.runBurst = 5;
    ServerFixture server("abuse-flood", limits);
    const json flooder = server.newPlayer(), calm = server.newPlayer();
    std::vector<int> statuses;
    for (int i = 0; i < 8; ++i)
        statuses.push_back(server.call("POST", "/v1/runs", "{}", flooder["token"]).status);
    EXPECT_EQ(statuses, (std::vector<int>{400, 400, 400, 400, 400, 429, 429, 429}));
    const Answer limited = server.call("POST", "/v1/runs", "{}", flooder["token"]);
    EXPECT_NE(limited.body.value("error", "").find("too many runs"), std::string::npos);
    // Another player is not held back by it.
    EXPECT_EQ(server.call("POST", "/v1/runs", "{}", calm["token"]).status, 400);
    EXPECT_TRUE(server.storage().queuedRuns(10).empty());
}
