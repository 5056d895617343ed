/*
 * Answers the HTTP requests of games with JSON: it creates and renames players, takes in runs, and
 * reads back verdicts, achievements and leaderboards. A new run passes the token check, the rate
 * limit and parsing, is stored, and then goes to the verifier pool by id. Its verdict comes back
 * through storage, either while the sender waits or on a later request. Helpers at the top give
 * replies and errors one shape, and handlers installed on the server do the same for errors raised
 * outside the routes.
 */
#include "ServicesApi.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <iostream>

#include "RunRequest.h"
#include "Secrets.h"
#include "Sha256.h"

using nlohmann::json;

namespace {

void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // Text that is not valid UTF-8 would make dump throw by default; the replace handler writes a
    // substitute character instead, so an error can still be sent.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void fail(httplib::Response& res, int status, const std::string& reason) {
    reply(res, status, {{"error", reason}});
}

// The reason is null unless the run was refused, so the key is present in each answer.
json runJson(const RunRecord& r) {
    return {{"run", r.id},
            {"status", r.status},
            {"reason", r.status == "refused" ? json(r.reason) : json(nullptr)}};
}

/// The bearer token of the request, or "".
std::string bearer(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    static const std::string prefix = "Bearer ";
    // rfind from position 0 tests just the start of the header. The match is exact, so "bearer x"
    // yields "".
    return header.rfind(prefix, 0) == 0 ? header.substr(prefix.size()) : "";
}

// Accepts text that is entirely a number within lo to hi. Empty text fails, so a parameter given
// without a value, such as "?wait=", is refused and does not fall back to the default.
bool parseInt(const std::string& text, long long lo, long long hi, long long& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= lo && out <= hi;
}

/// A body the server cannot read: when it is not JSON and was not sent as JSON either, the
/// answer says what to send (415) rather than only that it is not JSON.
void refuseBody(const httplib::Request& req, httplib::Response& res, const std::string& error) {
    std::string type = req.get_header_value("Content-Type");
    // Drops parameters: "application/json; charset=utf-8" becomes "application/json". Without a
    // semicolon, find returns npos and the whole text stays.
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    std::string lower;
    for (const char c : type) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // A body that is valid JSON gets 400 with the parser's reason even under another type, since
    // its content and not its format is at fault.
    if (lower == "application/json" || json::accept(req.body)) return fail(res, 400, error);
    std::string shown;
    // The type is the client's own text, so the echo is cut to 64 characters and anything outside
    // printable ASCII becomes a question mark.
    for (const char c : type.substr(0, 64)) shown += c >= 0x20 && c < 0x7f ? c : '?';
    fail(res, 415,
         (shown.empty() ? std::string("body sent without a Content-Type")
                        : "body sent as Content-Type \"" + shown + "\"") +
             "; send it as JSON with Content-Type: application/json");
}

}  // namespace

// Both limiters keep their buckets in the same storage; the prefixes stop a player id and an
// address from sharing a key. New players may come in a burst of half the per-minute limit.
ServicesApi::ServicesApi(Storage& storage, VerifierPool& pool, Limits limits)
    : storage_(storage),
      pool_(pool),
      limits_(limits),
      runLimiter_(storage, "runs:", limits.runsPerMinute, limits.runBurst),
      playerLimiter_(storage, "players:", limits.playersPerMinute, limits.playersPerMinute / 2) {}

// The route handlers capture this, so the object must outlive the server's use of them.
void ServicesApi::install(httplib::Server& server) {
    server.set_payload_max_length(limits_.maxBody);
    // A 4xx or 5xx the library makes itself (too large, bad request line, no route) gets a
    // reason too.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library also calls this for error replies made by the routes, whose own reason must
        // be kept.
        if (!res.body.empty()) return;
        const std::string reason = res.status == 413   ? "request body larger than the server takes"
                                   : res.status == 404 ? "no such endpoint"
                                   : res.status == 400 ? "malformed request"
                                                       : "request refused";
        fail(res, res.status, reason);
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        // The detail goes to the log, while the client gets a general message.
        std::cerr << "redhood-services: " << what << std::endl;
        fail(res, 503, "the server cannot serve that now; try again later");
    });

    server.Get("/v1/health", [](const httplib::Request&, httplib::Response& res) {
        reply(res, 200, {{"ok", true}});
    });

    server.Post("/v1/players", [this](const httplib::Request& req, httplib::Response& res) {
        double retry = 0;
        // Counted per address, as the caller has no player yet, and before the body is read, so a
        // refused name also uses up an allowance.
        if (!playerLimiter_.allow(req.remote_addr, RateLimiter::Clock::now(), retry)) {
            // Rounded up to whole seconds, so a wait of 0.2 becomes 1 and the client does not come
            // back too early.
            res.set_header("Retry-After", std::to_string(static_cast<long>(std::ceil(retry))));
            return fail(res, 429, "too many new players from this address; try again later");
        }
        // The random part is 0 to 8999, so the number has four digits, 1000 to 9999.
        std::string name = "Player " + std::to_string(1000 + Secrets::randomBelow(9000));
        if (!req.body.empty()) {
            std::string error;
            auto given = RunRequest::parseName(req.body, error);
            if (!given) return refuseBody(req, res, error);
            name = *given;
        }
        PlayerRecord p{Secrets::randomHex(16), "", name};
        // The record gets just the hash, so the token itself must go out in this reply. 32 bytes
        // make 64 hex characters.
        const std::string token = Secrets::randomHex(32);
        p.tokenHash = Sha256::hex(token);
        if (!storage_.createPlayer(p)) return fail(res, 503, "try again");
        reply(res, 200, {{"player", p.id}, {"token", token}, {"name", p.name}});
    });

    server.Get(R"(/v1/players/([0-9a-f]{1,64}))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   const auto p = storage_.player(req.matches[1]);
                   if (!p) return fail(res, 404, "no such player");
                   reply(res, 200, {{"player", p->id}, {"name", p->name}});
               });

    server.Put(R"(/v1/players/([0-9a-f]{1,64})/name)",
               [this](const httplib::Request& req, httplib::Response& res) {
                   const auto p = storage_.playerByTokenHash(Sha256::hex(bearer(req)));
                   // The token decides who is asking and the path must name the same player; an
                   // unknown token and another player's token get the same answer.
                   if (!p || p->id != req.matches[1]) return fail(res, 401, "wrong or missing token");
                   std::string error;
                   const auto name = RunRequest::parseName(req.body, error);
                   if (!name) return refuseBody(req, res, error);
                   storage_.setName(p->id, *name);
                   reply(res, 200, {{"player", p->id}, {"name", *name}});
               });

    server.Get(R"(/v1/players/([0-9a-f]{1,64})/achievements)",
               [this](const httplib::Request& req, httplib::Response& res) {
                   // Tells an unknown player apart from one who has no achievements yet.
                   if (!storage_.player(req.matches[1])) return fail(res, 404, "no such player");
                   reply(res, 200, {{"achievements", storage_.achievements(req.matches[1])}});
               });

    server.Post("/v1/runs", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string token = bearer(req);
        const auto player = token.empty() ? std::nullopt : storage_.playerByTokenHash(Sha256::hex(token));
        if (!player) return fail(res, 401, "wrong or missing token");
        double retry = 0;
        // Charged before the body is parsed, so malformed runs and resent ones count too.
        if (!runLimiter_.allow(player->id, RateLimiter::Clock::now(), retry)) {
            res.set_header("Retry-After", std::to_string(static_cast<long>(std::ceil(retry))));
            return fail(res, 429, "too many runs from this player; try again later");
        }
        std::string error;
        const auto run = RunRequest::parse(req.body, error);
        if (!run) return refuseBody(req, res, error);
        long long wait = 0;
        if (req.has_param("wait") && !parseInt(req.get_param_value("wait"), 0, 30, wait))
            return fail(res, 400, "wait must be 0 to 30 seconds");

        RunRecord record;
        record.id = run->run;
        record.player = player->id;
        record.mode = run->mode;
        // The body is kept as it was sent, because the pool is handed nothing but the id.
        record.body = req.body;
        // Looked up before the queue check, so a resend gets its answer even while the queue is
        // full. 202 means still queued, 200 decided.
        if (const auto existing = storage_.run(record.id)) {
            // The same run sent again (an answer that was lost): nothing changes.
            if (existing->player != player->id)
                return fail(res, 409, "a run with that id belongs to another player");
            return reply(res, existing->status == "queued" ? 202 : 200, runJson(*existing));
        }
        // Must come before the insert: a run turned away here is not stored, and the player can
        // send it again under the same id.
        if (pool_.waiting() >= limits_.maxQueued) {
            res.set_header("Retry-After", "30");
            return fail(res, 503, "too many runs waiting for a replay; try again later");
        }
        // Another request may have stored the same id since the lookup above; insertRun then hands
        // back that record, and the run is not queued twice.
        if (const auto existing = storage_.insertRun(record)) {
            if (existing->player != player->id)
                return fail(res, 409, "a run with that id belongs to another player");
            return reply(res, existing->status == "queued" ? 202 : 200, runJson(*existing));
        }
        // Stored and committed: from here the run is acknowledged and survives a restart.
        pool_.enqueue(record.id);
        if (wait > 0) {
            // Woken by the verdict itself when this server's workers record it; a verdict from
            // another server over the database (one that took the run in at its start) is seen
            // within half a second.
            const auto now = storage_.awaitDecided(
                record.id, std::chrono::steady_clock::now() + std::chrono::seconds(wait),
                std::chrono::milliseconds(500));
            // If the time runs out first, the answer is the same 202 as without wait, and the
            // client can ask for the run later.
            if (now && now->status != "queued") return reply(res, 200, runJson(*now));
        }
        reply(res, 202, {{"run", record.id}, {"status", "queued"}});
    });

    server.Get(R"(/v1/runs/([A-Za-z0-9_-]{1,64}))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   const auto run = storage_.run(req.matches[1]);
                   if (!run) return fail(res, 404, "no such run");
                   reply(res, 200, runJson(*run));
               });

    server.Get(R"(/v1/leaderboards/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        long long board = 0;
        // The route takes any path segment, so "abc" or a number past the last board is answered
        // as a missing leaderboard and not as a missing endpoint.
        if (!parseInt(req.matches[1], 0, kBoardCount - 1, board))
            return fail(res, 404, "no such leaderboard");
        const std::string modeName = req.has_param("mode") ? req.get_param_value("mode") : "all";
        // Without a mode parameter this is "all", which maps to 3, the overall board.
        const int mode = RunRequest::modeFromName(modeName);
        if (mode < 0) return fail(res, 400, "mode must be easy, medium, hard or all");
        long long limit = 10;
        if (req.has_param("limit") && !parseInt(req.get_param_value("limit"), 1, 100, limit))
            return fail(res, 400, "limit must be 1 to 100");
        std::vector<BoardEntry> entries;
        // The window is chosen by the parameter's presence, so an empty "around" is an error and
        // does not fall back to the top entries.
        if (req.has_param("around")) {
            const std::string who = req.get_param_value("around");
            if (who.empty() || who.size() > 64) return fail(res, 400, "around must be a player id");
            entries = storage_.around(static_cast<int>(board), mode, who, static_cast<std::size_t>(limit));
        } else {
            entries = storage_.top(static_cast<int>(board), mode, static_cast<std::size_t>(limit));
        }
        // Starting from an explicit array makes an empty board come out as [] and not null.
        json list = json::array();
        for (const BoardEntry& e : entries)
            list.push_back({{"rank", e.rank}, {"player", e.player}, {"name", e.name}, {"value", e.value}});
        reply(res, 200, {{"board", board}, {"mode", modeName}, {"entries", list}});
    });
}
