// The real server and the real game over loopback, on SQLite and on a PostgreSQL cluster made
// for the test: whole autoplay games from two players land on one board in order; forged,
// altered and other-version runs are refused and change nothing; a game played while the
// server is down keeps its run in the outbox and sends it once the server is back; a server
// killed during a load of submissions loses no run it acknowledged.

#include <gtest/gtest.h>

#include <engine/Settings.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>

#include "ServerFixture.h"
#include "ServiceProcesses.h"

using namespace servertest;

namespace {

Answer request(int port, const std::string& method, const std::string& path, const std::string& body = "",
               const std::string& token = "") {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto res =
        method == "GET" ? client.Get(path, headers) : client.Post(path, headers, body, "application/json");
    if (!res) return {};
    return {res->status, json::parse(res->body, nullptr, false)};
}

/// The board's entries once it has at least count of them (waiting up to 60 s for replays).
json boardOnce(int port, const std::string& path, std::size_t count) {
    json entries = json::array();
    for (int i = 0; i < 600; ++i) {
        const Answer a = request(port, "GET", path);
        if (a.status == 200 && a.body["entries"].size() >= count) return a.body["entries"];
        if (a.status == 200) entries = a.body["entries"];
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return entries;
}

/// The run once its replay is done, waiting up to two minutes (a loaded machine replays slowly).
json verdict(int port, const std::string& id) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        const Answer a = request(port, "GET", "/v1/runs/" + id);
        if ((a.status == 200 && a.body["status"] != "queued") || std::chrono::steady_clock::now() > deadline)
            return a.body;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

/// A run sent with ?wait=30 and its verdict: the server answers "queued" when the replay
/// outlasts the wait, and the verdict is then asked for until it is there.
json sendRun(int port, const json& body, const std::string& token) {
    const Answer sent = request(port, "POST", "/v1/runs?wait=30", body.dump(), token);
    if (sent.status == 202 && sent.body.value("status", "") == "queued")
        return verdict(port, body["run"].get<std::string>());
    return sent.body;
}

/// A whole autoplay game with the server on; its final dump.
json playGame(const fs::path& data, const std::string& mode, int seed, const std::string& url) {
    const fs::path out = data.string() + ".dump";
    const int rc = shell(std::string("'") + REDHOOD_BINARY + "' --headless --autoplay --mode " + mode +
                         " --seed " + std::to_string(seed) + " --data-dir '" + data.string() +
                         "' --services " + url + " > '" + out.string() + "' 2>/dev/null");
    if (rc != 0) return {};
    std::string last;
    std::istringstream lines(slurp(out));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) last = line;
    return json::parse(last, nullptr, false);
}

std::size_t outboxSize(const fs::path& data) {
    engine::Settings store;
    store.open((data / "settings.db").string());
    return store.keysWithPrefix("SERVICES OUTBOX ").size();
}

class ServicesEndToEndTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        dir_ = scratchDir("e2e-" + GetParam());
        if (GetParam() == "postgresql") {
            cluster_ = std::make_unique<PostgresCluster>();
            if (cluster_->url().empty()) {
                if (!cluster_->why().empty() && cluster_->why().find("not installed") != std::string::npos)
                    GTEST_SKIP() << cluster_->why();
                FAIL() << "no PostgreSQL cluster: " << cluster_->why();
            }
            db_ = cluster_->url();
        }
    }
    std::unique_ptr<ServicesProcess> startServer(int port = 0) {
        auto server = std::make_unique<ServicesProcess>(dir_ / "server", db_, port);
        EXPECT_TRUE(server->ready());
        return server;
    }

    fs::path dir_;
    std::string db_;
    std::unique_ptr<PostgresCluster> cluster_;
};

}  // namespace

TEST_P(ServicesEndToEndTest, TwoPlayersGamesLandOnOneBoardInOrderAndBadRunsChangeNothing) {
    auto server = startServer();
    const json a = playGame(dir_ / "player-a", "hard", 21, server->url());
    const json b = playGame(dir_ / "player-b", "hard", 22, server->url());
    ASSERT_TRUE(a.is_object() && b.is_object());
    const int scoreA = a["data"]["totalScore"], scoreB = b["data"]["totalScore"];
    ASSERT_NE(scoreA, scoreB);
    EXPECT_EQ(outboxSize(dir_ / "player-a"), 0u);

    const json board = boardOnce(server->port(), "/v1/leaderboards/0?mode=hard", 2);
    ASSERT_EQ(board.size(), 2u) << board.dump();
    EXPECT_EQ(board[0]["value"], std::max(scoreA, scoreB));
    EXPECT_EQ(board[1]["value"], std::min(scoreA, scoreB));
    EXPECT_EQ(board[0]["rank"], 1);
    EXPECT_NE(board[0]["player"], board[1]["player"]);
    const json perfect = boardOnce(server->port(), "/v1/leaderboards/1?mode=all", 2);
    EXPECT_EQ(perfect[0]["value"],
              std::max(a["data"]["Perfect"].get<int>(), b["data"]["Perfect"].get<int>()));

    // Someone sends runs of their own: a forged score, edited inputs, another version.
    const Answer cheat = request(server->port(), "POST", "/v1/players");
    const std::string token = cheat.body["token"];
    RecordedRun run = recordRun(dir_, "hard", 23, "cheat");
    json forged = run.body, altered = run.body, other = run.body;
    forged["run"] = "forged";
    forged["claimed"]["score"] = 99999;
    altered["run"] = "altered";
    // Every other touch after the first twenty taken out.
    std::istringstream lines(altered["inputs"].get<std::string>());
    std::string inputs;
    int downs = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("down ", 0) != 0 || ++downs < 20 || downs % 2) inputs += line + "\n";
    altered["inputs"] = inputs;
    other["run"] = "other";
    other["version"] = "0.0.1";
    for (const json* r : {&forged, &altered, &other}) {
        const json sent = sendRun(server->port(), *r, token);
        EXPECT_EQ(sent["status"], "refused") << sent.dump();
        EXPECT_FALSE(sent.value("reason", "").empty()) << sent.dump();
    }
    EXPECT_EQ(request(server->port(), "GET", "/v1/runs/forged").body["reason"],
              "score 99999 claimed, " + std::to_string(run.finalDump["data"]["totalScore"].get<int>()) +
                  " replayed");
    EXPECT_EQ(request(server->port(), "GET", "/v1/runs/other").body["reason"], "game version differs");
    EXPECT_EQ(request(server->port(), "GET", "/v1/leaderboards/0?mode=hard").body["entries"], board);
}

TEST_P(ServicesEndToEndTest, AGamePlayedWhileTheServerIsDownSendsItsRunWhenItIsBack) {
    // Nothing listens on the port until the server is started there.
    const PortReservation reserved;
    const int port = reserved.port();
    ASSERT_NE(port, 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    const json played = playGame(dir_ / "offline", "easy", 31, url);
    ASSERT_TRUE(played.is_object());
    ASSERT_EQ(outboxSize(dir_ / "offline"), 1u);

    auto server = startServer(port);
    // The next start of the game sends what its outbox holds.
    ASSERT_EQ(shell(std::string("printf 'frames 2\\n' | '") + REDHOOD_BINARY +
                    "' --headless --script - --data-dir '" + (dir_ / "offline").string() + "' --services " +
                    url + " >/dev/null 2>&1"),
              0);
    EXPECT_EQ(outboxSize(dir_ / "offline"), 0u);
    const json board = boardOnce(port, "/v1/leaderboards/0?mode=easy", 1);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0]["value"], played["data"]["totalScore"]);
}

TEST_P(ServicesEndToEndTest, AServerKilledDuringALoadLosesNoAcknowledgedRun) {
    const RecordedRun run = recordRun(dir_, "easy", 41, "load");
    ASSERT_TRUE(run.body.is_object());
    // The same port before and after the restart, kept from everyone else in between.
    const PortReservation reserved;
    const int port = reserved.port();
    ASSERT_NE(port, 0);
    auto server = startServer(port);
    std::vector<std::string> tokens;
    for (int i = 0; i < 8; ++i) tokens.push_back(request(port, "POST", "/v1/players").body["token"]);

    std::mutex mutex;
    std::vector<std::string> acknowledged;
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&, c] {
            for (int i = 0; i < 200 && !stop; ++i) {
                json body = run.body;
                body["run"] = "load-" + std::to_string(c) + "-" + std::to_string(i);
                const Answer a =
                    request(port, "POST", "/v1/runs", body.dump(), tokens[static_cast<std::size_t>(c)]);
                if (a.status == 200 || a.status == 202) {
                    std::lock_guard lock(mutex);
                    acknowledged.push_back(body["run"]);
                }
            }
        });
    // Let the load run, then kill the server in the middle of it (a loaded machine may take a
    // while to get the first forty in).
    const auto loaded = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < loaded) {
        {
            std::lock_guard lock(mutex);
            if (acknowledged.size() >= 40) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    server->stop(SIGKILL);
    stop = true;
    for (std::thread& t : clients) t.join();
    ASSERT_GE(acknowledged.size(), 40u);

    server = startServer(port);
    for (const std::string& id : acknowledged) {
        const Answer a = request(port, "GET", "/v1/runs/" + id);
        ASSERT_EQ(a.status, 200) << id << " was acknowledged and is gone";
    }
    // Every one of them is replayed after the restart (two workers: the first may still be
    // replaying when the last is done).
    EXPECT_EQ(verdict(port, acknowledged.front())["status"], "verified");
    EXPECT_EQ(verdict(port, acknowledged.back())["status"], "verified");
}

TEST_P(ServicesEndToEndTest, AGameThroughTheRewardedVideoReplaysFromItsHostLinesAndIsVerified) {
    // Lost with no heart left, the video watched to its end, the level played on and lost.
    const std::string lose = "tap 375 700\nwait 28\n";
    const std::string gameOver = "start 1 easy\nwait 1\n" + lose + lose + "wait 1.5\n";
    const fs::path script = dir_ / "video.txt", record = dir_ / "video-record.txt";
    std::ofstream(script) << gameOver + "key return\nwait 1\n" + lose + "dump\nkey y\nwait 7\ndump\n" + lose +
                                 lose + "wait 1.5\nkey n\nwait 1\ndump\n";
    const auto dumpsOf = [this](const std::string& args, const std::string& name) {
        const fs::path out = dir_ / (name + ".out");
        EXPECT_EQ(shell(std::string("'") + REDHOOD_BINARY + "' --headless " + args + " --data-dir '" +
                        (dir_ / name).string() + "' > '" + out.string() + "' 2>/dev/null"),
                  0);
        std::vector<std::string> dumps;
        std::istringstream lines(slurp(out));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] == '{') dumps.push_back(line);
        return dumps;
    };
    const auto played =
        dumpsOf("--seed 4 --script '" + script.string() + "' --record '" + record.string() + "'", "played");
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(json::parse(played[0])["overlays"], json::array({"PopupNotification"})) << "the video offered";
    EXPECT_EQ(json::parse(played[1])["data"]["Heart"], 1) << "two hearts for the video, one spent";
    const std::string inputs = slurp(record);
    for (const char* line :
         {"\nreplay\n", "\nhost ad-ready\n", "\nhost ad-viewed\n", "\nhost ad-dismissed\n"})
        EXPECT_NE(inputs.find(line), std::string::npos) << line << " missing from\n" << inputs;

    // The replay's call-backs come from the script alone: the same dumps at the same frames.
    const auto replayed = dumpsOf("--script '" + record.string() + "'", "replayed");
    EXPECT_EQ(replayed, played);
    const json last = json::parse(played.back());
    EXPECT_EQ(last["scene"], "gameover");
    std::set<int> unlocked;
    for (const std::string& line : played) {
        const json dump = json::parse(line);
        for (const json& a : dump["services"]["unlocked"]) unlocked.insert(a.get<int>());
    }
    EXPECT_TRUE(unlocked.count(3)) << "the video's achievement";

    auto server = startServer();
    const std::string token = request(server->port(), "POST", "/v1/players").body["token"];
    const json body = runBody("video", "easy", 4, inputs, last, unlocked);
    const json sent = sendRun(server->port(), body, token);
    EXPECT_EQ(sent["status"], "verified") << sent.dump();
    // The server's replay keeps the stand-ins silent whatever the inputs say.
    json unmarked = body;
    unmarked["run"] = "video-unmarked";
    std::string without = inputs;
    without.erase(without.find("\nreplay\n"), 7);
    unmarked["inputs"] = without;
    const json second = sendRun(server->port(), unmarked, token);
    EXPECT_EQ(second["status"], "verified") << second.dump();
}

TEST_P(ServicesEndToEndTest, AFloodSplitAcrossTwoServersIsLimitedAsOnePlayers) {
    // Two servers over one database, each allowing a player bursts of 30 runs a minute: the
    // flood alternates between them and still gets 30 through in all, not 30 on each.
    const std::string db = db_.empty() ? "sqlite:" + (dir_ / "shared.db").string() : db_;
    ServicesProcess first(dir_ / "first", db, 0, 1, 1), second(dir_ / "second", db, 0, 1, 1);
    ASSERT_TRUE(first.ready() && second.ready());
    const std::string flooder = request(first.port(), "POST", "/v1/players").body["token"];
    const std::string calm = request(second.port(), "POST", "/v1/players").body["token"];
    std::vector<int> statuses;
    for (int i = 0; i < 40; ++i)
        statuses.push_back(
            request((i % 2 ? second : first).port(), "POST", "/v1/runs", "{}", flooder).status);
    const std::vector<int> through(statuses.begin(), statuses.begin() + 30),
        held(statuses.begin() + 30, statuses.end());
    EXPECT_EQ(through, std::vector<int>(30, 400)) << "malformed runs, each counted";
    EXPECT_EQ(held, std::vector<int>(10, 429));
    const Answer limited = request(first.port(), "POST", "/v1/runs", "{}", flooder);
    EXPECT_EQ(limited.status, 429);
    EXPECT_NE(limited.body.value("error", "").find("too many runs"), std::string::npos);
    // Another player on either server is not held back by it.
    EXPECT_EQ(request(first.port(), "POST", "/v1/runs", "{}", calm).status, 400);
    EXPECT_EQ(request(second.port(), "POST", "/v1/runs", "{}", calm).status, 400);
}

INSTANTIATE_TEST_SUITE_P(Databases, ServicesEndToEndTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& database) { return database.param; });

TEST(ServicesPortTest, ASecondServerOnAPortInUseRefusesToStartAndTheFirstKeepsEveryRequest) {
    const fs::path dir = scratchDir("port-in-use");
    ServicesProcess first(dir / "first", "", 0);
    ASSERT_TRUE(first.ready());
    ServicesProcess second(dir / "second", "", first.port());
    EXPECT_FALSE(second.ready()) << "two servers listen on port " << first.port();
    // Every player made through the port is the first server's: it knows each one's token.
    for (int i = 0; i < 20; ++i) {
        const Answer made = request(first.port(), "POST", "/v1/players");
        ASSERT_EQ(made.status, 200);
        const Answer run = request(first.port(), "POST", "/v1/runs", "{}", made.body["token"]);
        EXPECT_EQ(run.status, 400) << "401: a token one server made, sent to the other";
    }
}
