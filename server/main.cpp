// redhood-services: the server the games report their runs to.

#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <filesystem>
#include <iostream>
#include <thread>

#include "ReplayVerifier.h"
#include "ServerOptions.h"
#include "ServicesApi.h"
#include "Storage.h"
#include "VerifierPool.h"

#ifndef REDHOOD_VERSION
#define REDHOOD_VERSION "0"
#endif

int main(int argc, char** argv) {
    ServerOptions options;
    std::string error;
    if (!ServerOptions::parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << error << std::endl;
        return 2;
    }
    if (options.help) {
        std::cout << ServerOptions::usage();
        return 0;
    }
    // SIGINT and SIGTERM stop the server in order; every thread started from here on has them
    // blocked, and one thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    const std::string scratch = options.dataDir + "/replays";
    std::filesystem::remove_all(scratch, ec);
    std::filesystem::create_directories(scratch, ec);
    if (ec) {
        std::cerr << "redhood-services: cannot make " << scratch << ": " << ec.message() << std::endl;
        return 1;
    }
    std::unique_ptr<Storage> storage;
    try {
        storage = Storage::open(options.db);
    } catch (const std::exception& e) {
        std::cerr << "redhood-services: " << e.what() << std::endl;
        return 1;
    }
    ReplayVerifier::Limits limits;
    limits.time = std::chrono::milliseconds(static_cast<long long>(options.replayTimeoutSeconds * 1000));
    // A replay waits on nothing: its processor time is bounded as its time is.
    limits.processorTime = limits.time;
    limits.memoryBytes = options.replayMemoryMiB << 20;
    const ReplayVerifier verifier(options.game, REDHOOD_VERSION, scratch, limits);
    VerifierPool pool(*storage, verifier, options.workers);
    pool.resume();

    ServicesApi::Limits apiLimits;
    apiLimits.runsPerMinute = options.runsPerMinute;
    apiLimits.runBurst = std::max(30.0, options.runsPerMinute / 2);
    ServicesApi api(*storage, pool, apiLimits);
    httplib::Server server;
    // Enough request threads for many games at once; most of a request is waiting on the
    // database.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server.set_keep_alive_max_count(1000);
    // Answers are small: without this a kept-alive connection waits on delayed ACKs (40 ms).
    server.set_tcp_nodelay(true);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    // The listening socket may take its port back from connections still closing (a restart
    // right after a crash), but never shares it: the library's default (SO_REUSEPORT) let a
    // second server started on a port in use "listen" there too, and the two split the
    // requests between them.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    api.install(server);

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.host);
    } else if (!server.bind_to_port(options.host, port)) {
        port = -1;
    }
    if (port < 0) {
        std::cerr << "redhood-services: cannot listen on " << options.host << ":" << options.port
                  << std::endl;
        return 1;
    }
    std::cout << "redhood-services " << REDHOOD_VERSION << " listening on " << options.host << ":" << port
              << " (" << options.workers << " replay workers)" << std::endl;

    std::thread stopper([&server, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    const bool ok = server.listen_after_bind();
    // Wake the signal thread if the server stopped on its own.
    if (stopper.joinable()) {
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return ok ? 0 : 1;
}
