// Load on redhood-services over loopback: CLIENTS concurrent players each submitting whole
// hard-mode runs (recorded by the game's bot) and querying boards for SECONDS, against SQLite,
// PostgreSQL, and two server processes on one PostgreSQL. Each client waits for its run's
// verdict (POST /v1/runs?wait=30) before the next, so the queue stays bounded. Prints
// submissions (sent to verdict) and board queries (p50/p99), and runs verified per second
// (from the first submission until every run submitted is decided). First: replays per second on one
// core (one worker process, and one process per replay), and with a worker on every core; last:
// board queries on a board of 1,000,000 players seeded through the storage interface, on SQLite
// and on PostgreSQL.
//
//   bench_services [SECONDS [CLIENTS [million|load]]]      (default 30 s, 32 clients, both parts)

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>

#include "Secrets.h"
#include "ServerFixture.h"
#include "ServiceProcesses.h"
#include "Storage.h"

using namespace servertest;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

std::string line(const char* what, const std::vector<double>& v) {
    char text[160];
    std::snprintf(text, sizeof text, "%s: %zu, p50 %.2f ms, p99 %.2f ms", what, v.size(), percentile(v, 0.5),
                  percentile(v, 0.99));
    return text;
}

struct Load {
    std::vector<double> submissions, queries;
    std::vector<std::pair<int, std::string>> runs;  // (server port, run id)
};

/// CLIENTS players for SECONDS against the servers' ports (round robin per client).
Load runLoad(const std::vector<int>& ports, const std::vector<json>& recorded, int seconds, int clients,
             const std::string& tag) {
    Load load;
    std::mutex mutex;
    std::vector<std::thread> threads;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            const int port = ports[static_cast<std::size_t>(c) % ports.size()];
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(60, 0);
            const auto made = client.Post("/v1/players", "", "application/json");
            if (!made || made->status != 200) return;
            const json player = json::parse(made->body);
            const httplib::Headers auth = {{"Authorization", "Bearer " + player["token"].get<std::string>()}};
            std::vector<double> subs, queries;
            std::vector<std::pair<int, std::string>> ids;
            for (int i = 0; Clock::now() < end; ++i) {
                json body = recorded[static_cast<std::size_t>(c + i) % recorded.size()];
                body["run"] = tag + "-" + std::to_string(c) + "-" + std::to_string(i);
                const std::string text = body.dump();
                auto t0 = Clock::now();
                // Each client waits for its run's verdict before the next: the queue cannot grow
                // past the clients, and the latency is from sending to the verdict.
                const auto sent = client.Post("/v1/runs?wait=30", auth, text, "application/json");
                subs.push_back(ms(Clock::now() - t0));
                if (sent && (sent->status == 202 || sent->status == 200)) ids.emplace_back(port, body["run"]);
                t0 = Clock::now();
                const auto board = client.Get(i % 2 ? "/v1/leaderboards/0?mode=hard&limit=10"
                                                    : "/v1/leaderboards/0?mode=all&limit=10&around=" +
                                                          player["player"].get<std::string>());
                queries.push_back(ms(Clock::now() - t0));
                (void)board;
            }
            std::lock_guard lock(mutex);
            load.submissions.insert(load.submissions.end(), subs.begin(), subs.end());
            load.queries.insert(load.queries.end(), queries.begin(), queries.end());
            load.runs.insert(load.runs.end(), ids.begin(), ids.end());
        });
    for (std::thread& t : threads) t.join();
    return load;
}

std::string& firstRefusal() {
    static std::string reason;
    return reason;
}

/// Waits until every run is decided, or until the deadline; the counts verified and still
/// undecided.
std::pair<std::size_t, std::size_t> waitDecided(const std::vector<std::pair<int, std::string>>& runs,
                                                Clock::time_point deadline) {
    std::size_t verified = 0, undecided = 0;
    for (const auto& [port, id] : runs) {
        httplib::Client client("127.0.0.1", port);
        for (;;) {
            if (Clock::now() > deadline) {
                ++undecided;
                break;
            }
            const auto res = client.Get("/v1/runs/" + id);
            const json doc = res ? json::parse(res->body, nullptr, false) : json();
            const std::string status = doc.is_object() ? doc.value("status", "") : "";
            if (status == "verified") ++verified;
            if (status == "refused" && firstRefusal().empty()) firstRefusal() = doc.value("reason", "");
            if (status == "verified" || status == "refused") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return {verified, undecided};
}

void scenario(const std::string& name, const fs::path& dir, const std::string& db, int servers,
              const std::vector<json>& recorded, int seconds, int clients) {
    std::vector<std::unique_ptr<ServicesProcess>> procs;
    std::vector<int> ports;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (int s = 0; s < servers; ++s) {
        // Two servers share the machine's cores between their replay workers.
        procs.push_back(std::make_unique<ServicesProcess>(dir / (name + std::to_string(s)), db, 0,
                                                          static_cast<int>(std::max(1u, cores / servers))));
        if (!procs.back()->ready()) {
            std::cout << "  " << name << ": the server did not start" << std::endl;
            return;
        }
        ports.push_back(procs.back()->port());
    }
    const auto t0 = Clock::now();
    const Load load = runLoad(ports, recorded, seconds, clients,
                              "bench-" + std::to_string(servers) + "-" + Secrets::randomHex(4));
    // Anything still queued (a client that gave up waiting) gets at most one more minute.
    const auto [verified, undecided] = waitDecided(load.runs, Clock::now() + std::chrono::seconds(60));
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("  %s: %d clients, %d s: %s\n", name.c_str(), clients, seconds,
                line("submissions answered with their verdict", load.submissions).c_str());
    std::printf("  %s: %s (aim: p99 < 10 ms)\n", name.c_str(), line("board queries", load.queries).c_str());
    std::printf("  %s: %zu runs verified in %.1f s (%zu still queued): %.1f runs verified/s\n", name.c_str(),
                verified, took, undecided, static_cast<double>(verified) / took);
    if (!firstRefusal().empty())
        std::printf("  %s: a run was refused: %s\n", name.c_str(), firstRefusal().c_str());
    firstRefusal().clear();
}

/// A board of 1,000,000 players seeded through the storage interface, then queried through a
/// server on it: the top 10, and the 10 around a random player.
void millionBoard(const std::string& name, const std::string& db, const fs::path& dir) {
    {
        const auto storage = Storage::open(db);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> score(0, 20000);
        const auto t0 = Clock::now();
        for (int chunk = 0; chunk < 4; ++chunk) {
            std::vector<SeedEntry> entries;
            for (int i = 0; i < 250000; ++i)
                entries.push_back(
                    {"p" + std::to_string(chunk * 250000 + i), "Player", kModeAll, 0, score(random)});
            storage->seed(entries);
        }
        std::printf("  %s: 1,000,000 players seeded in %.1f s\n", name.c_str(),
                    std::chrono::duration<double>(Clock::now() - t0).count());
    }
    ServicesProcess server(dir / ("million-" + name), db, 0);
    if (!server.ready()) {
        std::printf("  %s: the server did not start on the big board\n", name.c_str());
        return;
    }
    httplib::Client client("127.0.0.1", server.port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    std::vector<double> top, around;
    std::mt19937 random(3);
    for (int i = 0; i < 1000; ++i) {
        auto t0 = Clock::now();
        client.Get("/v1/leaderboards/0?mode=all&limit=10");
        top.push_back(ms(Clock::now() - t0));
        t0 = Clock::now();
        client.Get("/v1/leaderboards/0?mode=all&limit=10&around=p" + std::to_string(random() % 1000000));
        around.push_back(ms(Clock::now() - t0));
    }
    std::printf("  %s: 1,000,000 players: %s (aim: p99 < 10 ms)\n", name.c_str(),
                line("top 10 queries", top).c_str());
    std::printf("  %s: 1,000,000 players: %s (aim: p99 < 10 ms)\n", name.c_str(),
                line("10 around a random player", around).c_str());
}

/// The load average now, as bench/run prints it.
std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

/// Whole hard-mode games verified per second on one core: one worker process replaying run
/// after run (the server's way), one process per replay (the way it was), and a worker on
/// every core at once.
void replaysPerCore(const fs::path& dir, const std::vector<json>& recorded) {
    const ReplayVerifier verifier(REDHOOD_BINARY, REDHOOD_VERSION, dir.string(), {});
    std::vector<RunRequest> runs;
    for (const json& body : recorded) {
        std::string error;
        if (auto run = RunRequest::parse(body.dump(), error)) runs.push_back(std::move(*run));
    }
    if (runs.empty()) return;
    std::printf("  replays (load average %s):\n", loadAverage().c_str());
    const auto measure = [&](const char* what, int n, const std::function<bool(const RunRequest&)>& verify) {
        int accepted = 0;
        const auto t0 = Clock::now();
        for (int i = 0; i < n; ++i)
            accepted += verify(runs[static_cast<std::size_t>(i) % runs.size()]) ? 1 : 0;
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf(
            "  %s: %d whole hard-mode games verified (%d accepted) in %.2f s: %.1f games/s per core (aim: "
            "20)\n",
            what, n, accepted, took, n / took);
    };
    {
        const std::unique_ptr<WorkerProcess> worker = verifier.makeWorker();
        measure("one replay worker process", 400,
                [&](const RunRequest& run) { return verifier.verify(run, *worker).accepted; });
    }
    measure("one process per replay", 40,
            [&](const RunRequest& run) { return verifier.verify(run).accepted; });

    // A worker on every core, each replaying its share.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int each = 100;
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    const auto t0 = Clock::now();
    for (unsigned c = 0; c < cores; ++c)
        threads.emplace_back([&, c] {
            const std::unique_ptr<WorkerProcess> worker = verifier.makeWorker();
            for (int i = 0; i < each; ++i)
                accepted +=
                    verifier.verify(runs[(c + static_cast<unsigned>(i)) % runs.size()], *worker).accepted;
        });
    for (std::thread& t : threads) t.join();
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    const int n = static_cast<int>(cores) * each;
    std::printf(
        "  %u replay workers, one a core: %d whole hard-mode games verified (%d accepted) in %.2f s: "
        "%.1f games/s, %.1f per core (load average %s)\n",
        cores, n, accepted.load(), took, n / took, n / took / cores, loadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int clients = argc > 2 ? std::max(1, std::atoi(argv[2])) : 32;
    const fs::path dir = scratchDir("bench");
    // A third argument runs one part alone: "million" the big board, "load" the load.
    const bool onlyMillion = argc > 3 && std::string(argv[3]) == "million";
    const bool onlyLoad = argc > 3 && std::string(argv[3]) == "load";

    std::vector<json> recorded;
    for (int seed = 1; seed <= 8 && !onlyMillion; ++seed) {
        RecordedRun r = recordRun(dir, "hard", seed, "rec" + std::to_string(seed));
        if (!r.body.is_object()) {
            std::cerr << "bench_services: the game did not record a run" << std::endl;
            return 1;
        }
        recorded.push_back(r.body);
    }

    if (!onlyMillion) replaysPerCore(dir, recorded);

    if (!onlyMillion) scenario("SQLite", dir, "", 1, recorded, seconds, clients);
    PostgresCluster cluster;
    if (cluster.url().empty()) {
        std::printf("  PostgreSQL: skipped (%s)\n", cluster.why().c_str());
    } else if (!onlyMillion) {
        scenario("PostgreSQL", dir, cluster.url(), 1, recorded, seconds, clients);
        scenario("2 servers on one PostgreSQL", dir, cluster.url(), 2, recorded, seconds, clients);
    }

    if (!onlyLoad) {
        millionBoard("SQLite", "sqlite:" + (dir / "million.db").string(), dir);
        if (!cluster.url().empty()) millionBoard("PostgreSQL", cluster.url(), dir);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
