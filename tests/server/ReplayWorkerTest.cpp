// Replays in long-lived worker processes: a worker judges every run as a process of its own
// would, also after refused runs, after a run that overran its budget, after one that crashed
// its worker and across the worker's replacement after its quota of runs; a worker that
// misbehaves is refused with the reason and replaced.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <thread>

#include "ServerFixture.h"
#include "ServiceProcesses.h"
#include "WorkerProcess.h"

using namespace servertest;

namespace {

RunRequest request(const json& body) {
    std::string error;
    const auto run = RunRequest::parse(body.dump(), error);
    EXPECT_TRUE(run) << error;
    return run.value_or(RunRequest{});
}

/// Lost with no heart left, the video watched to its end, the level played on and lost: a
/// run whose call-backs come from its host lines.
json videoRun(const fs::path& dir) {
    const std::string lose = "tap 375 700\nwait 28\n";
    const fs::path script = dir / "video.txt", record = dir / "video-record.txt", out = dir / "video.out";
    std::ofstream(script) << "start 1 easy\nwait 1\n" + lose + lose + "wait 1.5\nkey return\nwait 1\n" +
                                 lose + "dump\nkey y\nwait 7\ndump\n" + lose + lose +
                                 "wait 1.5\nkey n\nwait 1\ndump\n";
    EXPECT_EQ(shell(std::string("'") + REDHOOD_BINARY + "' --headless --seed 4 --script '" + script.string() +
                    "' --record '" + record.string() + "' --data-dir '" + (dir / "video").string() + "' > '" +
                    out.string() + "' 2>/dev/null"),
              0);
    std::set<int> unlocked;
    json last;
    std::istringstream lines(slurp(out));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '{') continue;
        last = json::parse(line);
        for (const json& a : last["services"]["unlocked"]) unlocked.insert(a.get<int>());
    }
    EXPECT_TRUE(unlocked.count(3)) << "the video's achievement";
    return runBody("video", "easy", 4, slurp(record), last, unlocked);
}

/// The server's replay workers: its children running the game.
std::vector<pid_t> workersOf(pid_t server) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = slurp(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent == server && slurp(entry.path() / "cmdline").find("--replay-worker") != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

/// The folder a worker keeps its runs' data folders in (its --data-dir).
fs::path folderOf(pid_t worker) {
    const std::string command = slurp("/proc/" + std::to_string(worker) + "/cmdline");
    std::vector<std::string> args;
    std::istringstream parts(command);
    for (std::string arg; std::getline(parts, arg, '\0');) args.push_back(arg);
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--data-dir") return args[i + 1];
    return {};
}

/// True once the process has ended (gone, or a zombie nobody has reaped yet).
bool ended(pid_t pid) {
    const std::string status = slurp("/proc/" + std::to_string(pid) + "/status");
    return status.empty() || status.find("State:\tZ") != std::string::npos;
}

/// What `redhood --headless --script` prints for the script, as a process of its own.
std::string processDumps(const fs::path& dir, const std::string& script, const std::string& name) {
    const fs::path file = dir / (name + ".txt"), out = dir / (name + ".out"),
                   data = dir / ("process-" + name);
    std::ofstream(file) << script;
    shell(std::string("'") + REDHOOD_BINARY + "' --headless --script '" + file.string() + "' --data-dir '" +
          data.string() + "' > '" + out.string() + "' 2>/dev/null");
    return slurp(out);
}

}  // namespace

TEST(ReplayWorkerTest, AWorkerGivesTheVerdictsOfAProcessOfItsOwnWhateverCameBefore) {
    const fs::path dir = scratchDir("worker");
    ReplayVerifier::Limits limits;
    limits.runsPerWorker = 4;  // the table spans several worker processes
    limits.processorTime = std::chrono::milliseconds(1000);
    const ReplayVerifier verifier(REDHOOD_BINARY, REDHOOD_VERSION, (dir / "replays").string(), limits);
    fs::create_directories(dir / "replays");

    const RecordedRun easy = recordRun(dir, "easy", 3, "easy"),
                      medium = recordRun(dir, "medium", 5, "medium"),
                      hard = recordRun(dir, "hard", 7, "hard");
    ASSERT_TRUE(easy.body.is_object() && medium.body.is_object() && hard.body.is_object());
    json forged = hard.body, altered = hard.body, other = medium.body, bad = easy.body, rich = easy.body;
    forged["claimed"]["score"] = hard.body["claimed"]["score"].get<int>() + 20;
    // Every other touch after the first twenty taken out.
    std::istringstream lines(hard.body["inputs"].get<std::string>());
    std::string inputs;
    int downs = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("down ", 0) != 0 || ++downs < 20 || downs % 2) inputs += line + "\n";
    altered["inputs"] = inputs;
    other["version"] = "0.0.1";
    // The game's data folder starts with the hearts the player held: three here, one elsewhere.
    rich["hearts"] = 3;
    const json video = videoRun(dir);

    struct Case {
        const char* name;
        RunRequest run;
        bool accepted;
    };
    std::vector<Case> cases = {
        {"forged score", request(forged), false},     {"hard", request(hard.body), true},
        {"altered inputs", request(altered), false},  {"easy", request(easy.body), true},
        {"other version", request(other), false},     {"medium", request(medium.body), true},
        {"the rewarded video", request(video), true}, {"three hearts", request(rich), true},
        {"hard again", request(hard.body), true},
    };
    // A line the game does not accept (the server refuses such inputs before a replay).
    cases.push_back({"a bad line", request(bad), false});
    cases.back().run.inputs = "seed 3\nstart 1 easy\nwait 1\nwobble\n";

    std::vector<Verdict> alone;
    for (const Case& c : cases) alone.push_back(verifier.verify(c.run));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(alone[i].accepted, cases[i].accepted) << alone[i].reason;
    }
    EXPECT_EQ(alone[0].reason, "score " + std::to_string(forged["claimed"]["score"].get<int>()) +
                                   " claimed, " + std::to_string(hard.body["claimed"]["score"].get<int>()) +
                                   " replayed");
    EXPECT_EQ(alone[4].reason, "game version differs");
    EXPECT_EQ(alone.back().reason, "inputs are not a script the game accepts");

    const std::unique_ptr<WorkerProcess> worker = verifier.makeWorker();
    const auto sameVerdicts = [&](const std::string& after) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + " after " + after);
            const Verdict v = verifier.verify(cases[i].run, *worker);
            EXPECT_EQ(v.accepted, alone[i].accepted);
            EXPECT_EQ(v.reason, alone[i].reason);
            EXPECT_EQ(v.outcome.values[0], alone[i].outcome.values[0]);
            EXPECT_EQ(v.outcome.achievements, alone[i].outcome.achievements);
            EXPECT_EQ(v.outcome.finished, alone[i].outcome.finished);
        }
    };
    sameVerdicts("a fresh worker");
    // Nine replays (the other version is never played), four a worker, the bad line included.
    EXPECT_EQ(worker->started(), 3u);

    // A run that never ends is stopped at its processor-time budget and its worker killed.
    RunRequest endless = cases[1].run;
    endless.inputs = "seed 1\nstart 1 hard\n";
    for (int day = 0; day < 2000; ++day) endless.inputs += "wait 86400\n";
    const pid_t before = worker->pid();
    const Verdict overrun = verifier.verify(endless, *worker);
    EXPECT_FALSE(overrun.accepted);
    EXPECT_EQ(overrun.reason, "replay used more than 1 s of processor time");
    EXPECT_EQ(worker->pid(), 0) << "the worker that overran is gone";
    ASSERT_NE(before, 0);
    EXPECT_EQ(::kill(before, 0), -1);
    sameVerdicts("a run that overran");

    // A worker that crashes in the middle of a run.
    ReplayVerifier::Limits patient = limits;
    patient.processorTime = patient.time = std::chrono::milliseconds(60000);
    const ReplayVerifier slow(REDHOOD_BINARY, REDHOOD_VERSION, (dir / "replays").string(), patient);
    Verdict crashed;
    std::thread replaying([&] { crashed = slow.verify(endless, *worker); });
    while (!worker->busy() || worker->pid() == 0) std::this_thread::yield();
    // Its own processor-time limit ends the run at its budget even without the server.
    const std::string limitsNow = slurp("/proc/" + std::to_string(worker->pid()) + "/limits");
    const auto cpuLine = limitsNow.find("Max cpu time");
    ASSERT_NE(cpuLine, std::string::npos);
    long long soft = 0;
    std::istringstream(limitsNow.substr(cpuLine + 12)) >> soft;
    EXPECT_GE(soft, 60);
    EXPECT_LE(soft, 70) << limitsNow;
    ::kill(worker->pid(), SIGABRT);
    replaying.join();
    EXPECT_FALSE(crashed.accepted);
    EXPECT_EQ(crashed.reason, "replay crashed (signal 6)");
    sameVerdicts("a run that crashed its worker");

    // One that ended between runs is no fault of the next run.
    verifier.verify(cases[1].run, *worker);
    ASSERT_NE(worker->pid(), 0);
    const pid_t idle = worker->pid();
    ::kill(idle, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(idle), &info, WEXITED | WNOWAIT);  // ended, not yet reaped
    sameVerdicts("a worker that died between runs");
}

TEST(ReplayWorkerTest, AWorkerPlaysEachRunToTheSameDumpsAsAProcessOfItsOwn) {
    const fs::path dir = scratchDir("dumps");
    const RecordedRun hard = recordRun(dir, "hard", 11, "hard");
    ASSERT_TRUE(hard.body.is_object());
    const json video = videoRun(dir);
    const std::vector<std::pair<std::string, std::string>> scripts = {
        {"hard", ReplayVerifier::scriptFor(request(hard.body))},
        {"video", ReplayVerifier::scriptFor(request(video))},
        {"hard again", ReplayVerifier::scriptFor(request(hard.body))},
        // The game's own stand-ins answering, as in a script that is not a replay.
        {"without replay", "seed 9\nwait 1\ndump\nkey return\nwait 1\ndump\n"},
    };
    const ReplayVerifier verifier(REDHOOD_BINARY, REDHOOD_VERSION, (dir / "replays").string(), {});
    const std::unique_ptr<WorkerProcess> worker = verifier.makeWorker();
    for (const auto& [name, script] : scripts) {
        SCOPED_TRACE(name);
        const WorkerProcess::Reply reply = worker->replay(script, 1, true, std::chrono::milliseconds(20000),
                                                          std::chrono::milliseconds(20000));
        ASSERT_EQ(reply.kind, WorkerProcess::Reply::Kind::Answered);
        EXPECT_EQ(reply.status, 0);
        EXPECT_FALSE(reply.dumps.empty());
        EXPECT_EQ(reply.dumps, processDumps(dir, script, name));
    }
    EXPECT_EQ(worker->started(), 1u);
    // Nothing of the runs is left in the worker's folder.
    const pid_t pid = worker->pid();
    ASSERT_NE(pid, 0);
    const fs::path folder = folderOf(pid);
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_TRUE(fs::is_empty(folder)) << folder;
    // A worker that is done with is ended, and its folder goes with it.
    worker->stop();
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_FALSE(fs::exists(folder));
}

TEST(ReplayWorkerTest, TheGameAsAWorkerEndsAtTheEndOfItsInputAndOnARequestItCannotRead) {
    const fs::path dir = scratchDir("requests");
    struct Case {
        const char* name;
        std::string input;
        int status;
    } cases[] = {
        {"no request", "", 0},
        {"not a request", "hello\n", 2},
        {"video setting not 0 or 1", "replay 1 2 5\ndump\n", 2},
        {"script cut short", "replay 1 1 50\ndump\n", 2},
        {"script too long", "replay 1 1 99999999999\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path in = dir / "in", out = dir / "out";
        std::ofstream(in, std::ios::binary) << c.input;
        const int rc = shell(std::string("'") + REDHOOD_BINARY + "' --replay-worker --data-dir '" +
                             (dir / "worker").string() + "' < '" + in.string() + "' > '" + out.string() +
                             "' 2>/dev/null");
        EXPECT_EQ(rc, c.status);
        EXPECT_EQ(slurp(out), "") << "no answer";
    }
}

TEST(ReplayWorkerTest, AWorkerThatMisbehavesIsRefusedWithTheReasonAndReplaced) {
    // A stand-in for the game that answers each request as its hearts say.
    const fs::path dir = scratchDir("misbehaving");
    const fs::path fake = dir / "fake-redhood";
    std::ofstream(fake) << "#!/bin/sh\n"
                           "while read verb hearts ads bytes; do\n"
                           "  head -c \"$bytes\" >/dev/null\n"
                           "  case $hearts in\n"
                           "    1) printf 'result 0 3\\n{}\\n' ;;\n"
                           "    2) echo 'hello there' ;;\n"
                           "    3) kill -SEGV $$ ;;\n"
                           "    4) echo 'result 0 99999999999' ;;\n"
                           "    5) exec sleep 30 ;;\n"
                           "    6) exit 5 ;;\n"
                           "    7) while :; do :; done ;;\n"
                           "  esac\n"
                           "done\n";
    fs::permissions(fake, fs::perms::owner_all);
    WorkerProcess::Setup setup;
    setup.game = fake.string();
    setup.folder = (dir / "worker").string();
    setup.environment = {"PATH=/usr/bin:/bin"};
    WorkerProcess worker(setup);
    ReplayVerifier::Limits limits;
    limits.time = std::chrono::milliseconds(1500);
    limits.processorTime = std::chrono::milliseconds(300);
    const ReplayVerifier verifier(fake.string(), REDHOOD_VERSION, dir.string(), limits);

    using Kind = WorkerProcess::Reply::Kind;
    struct Case {
        int hearts;
        Kind kind;
        std::string reason;
    } cases[] = {
        {2, Kind::Garbage, "replay answered with something that is not a replay's result"},
        {3, Kind::Signalled, "replay crashed (signal 11)"},
        {4, Kind::TooMuchOutput, "replay wrote too much"},
        {7, Kind::OverBudget, "replay used more than 0.3 s of processor time"},
        {5, Kind::TimedOut, "replay took longer than 1.5 s"},
        {6, Kind::Exited, "replay failed (exit status 5)"},
    };
    const auto replay = [&](int hearts) {
        // The one that spins has all the time it needs to spend its processor time, however
        // busy the machine is.
        const auto time = hearts == 7 ? std::chrono::milliseconds(60000) : limits.time;
        return worker.replay("seed 1\ndump\n", hearts, true, time, limits.processorTime);
    };
    ASSERT_EQ(replay(1).kind, Kind::Answered);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hearts);
        const std::uint64_t started = worker.started();
        const pid_t pid = worker.pid();
        const WorkerProcess::Reply bad = replay(c.hearts);
        EXPECT_EQ(bad.kind, c.kind);
        EXPECT_EQ(verifier.refusal(bad), c.reason);
        EXPECT_EQ(worker.pid(), 0);
        EXPECT_EQ(::kill(pid, 0), -1) << "killed and reaped";
        // The next run has a new worker, and its answer.
        const WorkerProcess::Reply good = replay(1);
        EXPECT_EQ(good.kind, Kind::Answered);
        EXPECT_EQ(good.dumps, "{}\n");
        EXPECT_EQ(worker.started(), started + 1);
    }
}

TEST(ReplayWorkerTest, AServerThatStopsOrIsKilledEndsItsWorkersAndTheirFolders) {
    const fs::path dir = scratchDir("server-workers");
    const RecordedRun run = recordRun(dir, "hard", 2, "run");
    ASSERT_TRUE(run.body.is_object());
    for (const int sig : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig);
        ServicesProcess server(dir / ("server-" + std::to_string(sig)), "", 0);
        ASSERT_TRUE(server.ready());
        httplib::Client client("127.0.0.1", server.port());
        client.set_read_timeout(60, 0);
        const auto made = client.Post("/v1/players", "", "application/json");
        ASSERT_TRUE(made && made->status == 200);
        const httplib::Headers auth = {
            {"Authorization", "Bearer " + json::parse(made->body)["token"].get<std::string>()}};
        json body = run.body;
        body["run"] = "run-" + std::to_string(sig);
        const auto sent = client.Post("/v1/runs?wait=30", auth, body.dump(), "application/json");
        ASSERT_TRUE(sent);
        EXPECT_EQ(json::parse(sent->body)["status"], "verified") << sent->body;
        const std::vector<pid_t> workers = workersOf(server.pid());
        ASSERT_EQ(workers.size(), 1u) << "one worker started, for the one run";
        const fs::path folder = folderOf(workers[0]);
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        server.stop(sig);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((!ended(workers[0]) || fs::exists(folder)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(ended(workers[0]));
        EXPECT_FALSE(fs::exists(folder)) << "the worker's folder goes with it";
    }
}
