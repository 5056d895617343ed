#pragma once
// The real redhood-services and redhood binaries as child processes for the end-to-end tests,
// and a throw-away PostgreSQL cluster in a temporary folder on a loopback port.

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace servertest {

/// A TCP port on 127.0.0.1 kept for one test while this lives: bound but not listening, so the
/// machine gives it to nothing else (a port merely found free and let go could be handed to
/// another test's server before ours binds it) and a connection to it is refused until a server
/// listens there. The socket allows address reuse, as redhood-services' and PostgreSQL's
/// listening sockets do, so either can bind the port and listen on it while it is kept.
class PortReservation {
public:
    PortReservation() {
        // Not handed down to the processes a test starts: it is the test's alone.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
    }
    ~PortReservation() {
        if (fd_ >= 0) ::close(fd_);
    }
    PortReservation(const PortReservation&) = delete;
    PortReservation& operator=(const PortReservation&) = delete;

    /// The port kept (0 when none could be had).
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

/// Runs a command line through the shell; its exit status.
inline int shell(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : 128;
}

/// redhood-services on 127.0.0.1, stopped (SIGTERM) when it goes out of scope. Port 0 lets it
/// pick a free port itself (port() is the one it says it listens on); another port should be a
/// PortReservation's. runsPerMinute is its --rate-limit (high enough by default that no test
/// meets it by chance).
class ServicesProcess {
public:
    ServicesProcess(const std::filesystem::path& dataDir, const std::string& db, int port, int workers = 2,
                    int runsPerMinute = 100000) {
        std::vector<std::string> args = {REDHOOD_SERVICES_BINARY,
                                         "--listen",
                                         "127.0.0.1:" + std::to_string(port),
                                         "--data-dir",
                                         dataDir.string(),
                                         "--workers",
                                         std::to_string(workers),
                                         "--rate-limit",
                                         std::to_string(runsPerMinute)};
        if (!db.empty()) args.insert(args.end(), {"--db", db});
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The first line says where it listens, once it does.
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        // "redhood-services VERSION listening on 127.0.0.1:PORT (N replay workers)"
        const std::string where = "listening on 127.0.0.1:";
        const std::size_t at = line.find(where);
        ready_ = at != std::string::npos;
        port_ = ready_ ? std::atoi(line.c_str() + at + where.size()) : port;
    }
    ~ServicesProcess() { stop(SIGTERM); }

    bool ready() const { return ready_; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    /// Sends sig and waits for the process to end.
    void stop(int sig) {
        if (pid_ <= 0) return;
        ::kill(pid_, sig);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool ready_ = false;
};

/// A PostgreSQL cluster made for one test and removed after it; empty url() when PostgreSQL is
/// not installed (why() says so) or the cluster could not be made.
class PostgresCluster {
public:
    PostgresCluster() {
        namespace fs = std::filesystem;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
            if (fs::exists(e.path() / "bin" / "initdb")) bin_ = (e.path() / "bin").string();
        if (bin_.empty()) {
            why_ = "PostgreSQL is not installed (scripts/deps installs it)";
            return;
        }
        char pattern[] = "/tmp/redhood-pg-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        dir_ = pattern;
        port_ = reservation_.port();
        // The server refuses to run as root: as root, the cluster runs as the postgres user.
        asUser_ = ::getuid() == 0 ? "runuser -u postgres -- " : "";
        if (::getuid() == 0 && shell("chown postgres '" + dir_ + "'") != 0) return;
        const std::string data = dir_ + "/data";
        if (shell(asUser_ + "'" + bin_ + "/initdb' -D '" + data + "' -U postgres --auth=trust -E UTF8 >'" +
                  dir_ + "/initdb.log' 2>&1") != 0) {
            why_ = "initdb failed (" + dir_ + "/initdb.log)";
            return;
        }
        if (shell(asUser_ + "'" + bin_ + "/pg_ctl' -D '" + data + "' -w -l '" + dir_ +
                  "/server.log' -o \"-p " + std::to_string(port_) + " -k '" + dir_ +
                  "' -c listen_addresses=127.0.0.1 -c fsync=on\" start >/dev/null") != 0) {
            why_ = "the PostgreSQL server did not start (" + dir_ + "/server.log)";
            return;
        }
        started_ = true;
        if (shell("'" + bin_ + "/createdb' -h 127.0.0.1 -p " + std::to_string(port_) +
                  " -U postgres redhood") != 0) {
            why_ = "createdb failed";
            return;
        }
        url_ = "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/redhood";
    }
    ~PostgresCluster() {
        if (started_)
            shell(asUser_ + "'" + bin_ + "/pg_ctl' -D '" + dir_ + "/data' -m immediate stop >/dev/null 2>&1");
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    const std::string& url() const { return url_; }
    const std::string& why() const { return why_; }

private:
    std::string bin_, dir_, asUser_, url_, why_;
    // Kept for the cluster's whole life: its server binds it (address reuse) and listens there.
    PortReservation reservation_;
    int port_ = 0;
    bool started_ = false;
};

}  // namespace servertest
