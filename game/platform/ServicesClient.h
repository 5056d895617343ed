#pragma once
// The game's side of redhood-services (--services URL or REDHOOD_SERVICES_URL): the player's
// anonymous identity and an outbox of finished runs, both in the settings store, and a
// background sender that delivers the outbox with retries and back-off. A run is committed to
// the store before queueRun returns, and leaves it only once the server has acknowledged it,
// so nothing is lost when the server is down, slow or restarted. Answers for the game come back
// through the engine's post queue, on the engine's thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class Settings;
}

class ServicesClient {
public:
    struct Entry {
        std::int64_t rank = 0;
        std::string player;
        std::string name;
        std::int64_t value = 0;
    };
    /// One board as the server has it: its top entries and the player's own (when ranked).
    struct Board {
        std::vector<Entry> top;
        std::optional<Entry> mine;
    };
    /// The four boards, or nothing when the server did not answer.
    using BoardsAnswer = std::function<void(std::optional<std::vector<Board>>)>;

    /// store: where the identity and the outbox live (the game's settings store). Nothing is
    /// sent before start().
    ServicesClient(std::string url, engine::Settings& store);
    /// Starts the sender, once the store is open; what the outbox holds goes out first.
    void start();
    ~ServicesClient();
    ServicesClient(const ServicesClient&) = delete;
    ServicesClient& operator=(const ServicesClient&) = delete;

    /// "http://host:port" with nothing after it, or an error text.
    static std::string checkUrl(const std::string& url);

    /// Commits the run (its JSON body) to the outbox and wakes the sender.
    void queueRun(const std::string& body);
    /// Runs in the outbox, not yet acknowledged.
    std::size_t waiting() const;
    /// The player's id on the server ("" until the server has made one).
    std::string playerId() const;
    /// Asks the server for the four boards (top limit, the player's own rank) in the mode
    /// ("all", "easy" ...); answer runs on the engine's thread.
    void fetchBoards(const std::string& mode, int limit, BoardsAnswer answer);
    /// Waits up to timeout for the outbox to empty while the server answers (at exit); true
    /// when it is empty.
    bool drain(std::chrono::milliseconds timeout);

private:
    void sendLoop();
    /// One pass over the outbox; false when the server could not be reached or refused to
    /// take more for now.
    bool sendOutbox();
    bool ensurePlayer();
    std::optional<std::vector<Board>> boards(const std::string& mode, int limit);

    struct Fetch {
        std::string mode;
        int limit;
        BoardsAnswer answer;
    };

    std::string url_;
    engine::Settings& store_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Fetch> fetches_;
    bool stopping_ = false;
    bool work_ = true;
    /// The last pass ended with the server unreachable.
    std::atomic<bool> offline_{false};
    std::thread sender_;
};
