/*
 * Gives a test a scratch folder, a recorded game and a live HTTP server. Recording runs the game
 * binary through the shell, then turns its input record and the last line it printed into the JSON
 * for /v1/runs. The fixture builds storage, verifier, pool and API in turn, serves them from one
 * background thread, and sends blocking requests from the caller's thread. A failed game or
 * connection yields default values, so check for null JSON or status 0 first.
 */
#pragma once
// A redhood-services inside the test process (SQLite in a scratch folder, replays by the real
// game binary), on a free loopback port, with a client for it, and runs recorded by the game's
// own bot to send.

#include <httplib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "ReplayVerifier.h"
#include "ServicesApi.h"
#include "SqliteStorage.h"
#include "VerifierPool.h"

namespace servertest {

using nlohmann::json;
namespace fs = std::filesystem;

inline fs::path scratchDir(const std::string& name) {
    static int count = 0;
    const fs::path dir = fs::path(REDHOOD_TEST_TMP) / "server" /
                         (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
    // The counter restarts in each process and process ids get reused, so an earlier run may have
    // left a folder of this name, with its old services.db.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// A whole game played by the bot, as the run the game would send.
struct RecordedRun {
    json body;
    json finalDump;
};

/// A run as the game reports it, a new player's (one heart), claiming what its last dump holds.
inline json runBody(const std::string& id, const std::string& mode, int seed, const std::string& inputs,
                    const json& finalDump, const std::set<int>& unlocked) {
    // The dump must already hold the keys read here: on a const json, operator[] cannot add a
    // missing one.
    const json& d = finalDump["data"];
    return {{"run", id},
            {"mode", mode},
            {"seed", seed},
            {"version", REDHOOD_VERSION},
            {"hearts", 1},
            {"inputs", inputs},
            {"claimed",
             {{"score", d["totalScore"]},
              {"perfect", d["Perfect"]},
              {"good", d["Good"]},
              {"miss", d["Miss"]},
              {"achievements", std::vector<int>(unlocked.begin(), unlocked.end())},
              {"final", finalDump["scene"] == "finish"}}}};
}

inline RecordedRun recordRun(const fs::path& dir, const std::string& mode, int seed, const std::string& id) {
    // All three paths derive from id, so two recordings in one dir need different ids, or they
    // share a data folder and the one-heart claim in runBody may not hold.
    const fs::path data = dir / ("data-" + id), record = dir / (id + ".txt"), out = dir / (id + ".json");
    const std::string command = std::string("'") + REDHOOD_BINARY + "' --headless --autoplay --mode " + mode +
                                " --seed " + std::to_string(seed) + " --data-dir '" + data.string() +
                                "' --record '" + record.string() + "' > '" + out.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    std::string last;
    std::istringstream lines(slurp(out));
    // The game may print several dumps; the last non-empty line wins, and a trailing blank line
    // does not replace it.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) last = line;
    RecordedRun r;
    r.finalDump = json::parse(last);
    // The set drops repeats and sorts, so unlocked 4, 0, 4 is claimed as [0, 4].
    std::set<int> unlocked;
    for (const json& a : r.finalDump["services"]["unlocked"]) unlocked.insert(a.get<int>());
    r.body = runBody(id, mode, seed, slurp(record), r.finalDump, unlocked);
    return r;
}

struct Answer {
    int status = 0;
    json body;
};

class ServerFixture {
public:
    explicit ServerFixture(const std::string& name, ServicesApi::Limits limits = {})
        : dir_(scratchDir(name)),
          storage_((dir_ / "services.db").string()),
          verifier_(REDHOOD_BINARY, REDHOOD_VERSION, (dir_ / "replays").string(), {}),
          pool_(storage_, verifier_, 2),
          api_(storage_, pool_, limits) {
        fs::create_directories(dir_ / "replays");
        api_.install(server_);
        server_.set_tcp_nodelay(true);
        // Binding here, not in the thread, sets port_ before the constructor returns;
        // listen_after_bind then blocks until stop().
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~ServerFixture() {
        server_.stop();
        // Destroying a thread that is still joinable would end the process.
        thread_.join();
    }

    const fs::path& dir() const { return dir_; }
    SqliteStorage& storage() { return storage_; }
    int port() const { return port_; }

    Answer call(const std::string& method, const std::string& path, const std::string& body = "",
                const std::string& token = "", const std::string& type = "application/json") {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(60, 0);
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        // Any method other than GET and PUT goes out as a POST, and a GET ignores body and type.
        httplib::Result res = method == "GET"   ? client.Get(path, headers)
                              : method == "PUT" ? client.Put(path, headers, body, type)
                                                : client.Post(path, headers, body, type);
        if (!res) return {};
        // With exceptions off, a reply that is not JSON becomes a discarded value, and its status
        // can still be checked.
        Answer a{res->status, json::parse(res->body, nullptr, false)};
        return a;
    }

    /// A new player: {"player", "token", "name"}.
    json newPlayer() { return call("POST", "/v1/players").body; }

private:
    // Declaration order matters: each member is built from those above it, and destruction runs in
    // reverse, so server_ goes before the api_ installed on it.
    fs::path dir_;
    SqliteStorage storage_;
    ReplayVerifier verifier_;
    VerifierPool pool_;
    ServicesApi api_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace servertest
