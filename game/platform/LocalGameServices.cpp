/*
 * Keeps scores and unlocks as short text records in a settings store, and works out best scores,
 * unlock lists and page contents by parsing them again on each request. A submission is appended
 * as its own record and also updates the board's stored extremes; an unlock is one record per
 * achievement, with the index in its key. Identifiers are copied in at writing time, so
 * loadIdentifiers has to come first for them to appear. Apart from the store, activity_ notes
 * recent calls in memory until takeActivity hands them over.
 */
#include "platform/LocalGameServices.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>

#include <engine/Log.h>
#include <engine/Plist.h>
#include <engine/RecentWindow.h>
#include <engine/Runtime.h>

namespace {

constexpr const char* kTag = "services";
constexpr const char* kSubmissionPrefix = "submission.";
constexpr const char* kAchievementPrefix = "achievement.";
// Each board's highest and lowest score ever submitted: they outlive the submissions, of which
// only the newest are kept.
constexpr const char* kHighestPrefix = "highest.";
constexpr const char* kLowestPrefix = "lowest.";

std::int64_t systemNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::vector<std::string> stringsOf(const engine::PlistValue& array) {
    std::vector<std::string> out;
    for (const auto& v : array.asArray()) out.push_back(v.asString());
    return out;
}

// Takes the next whole word and accepts it only if all of it is a number that fits: "12" passes,
// "12x" stops at the x and fails, as does a value too large for T.
template <class T>
bool readNumber(std::istringstream& in, T& out) {
    std::string word;
    if (!(in >> word)) return false;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

// A record is "<index> <value-or-time> [<time>] <identifier>"; the identifier is the rest of
// the line, so it may be empty.
std::string restOf(std::istringstream& in) {
    std::string rest;
    std::getline(in >> std::ws, rest);
    return rest;
}

}  // namespace

LocalGameServices::LocalGameServices(const std::string& databasePath, Clock clock)
    : store_(std::make_unique<engine::Settings>()), clock_(clock ? std::move(clock) : Clock(systemNow)) {
    store_->open(databasePath);
    // A store from before the boards' extremes were kept, or submissions another copy of the
    // game made without them: they count before any of them is let go.
    std::map<int, std::pair<int, int>> extremes;
    for (const auto& s : submissions()) {
        // The first score seeds both ends and later ones widen them: 50, 80, 30 goes (50, 50),
        // (80, 50), (80, 30).
        const auto it = extremes.try_emplace(s.leaderboard, s.score, s.score).first;
        it->second = {std::max(it->second.first, s.score), std::min(it->second.second, s.score)};
    }
    for (const auto& [board, range] : extremes) {
        // The submissions still kept may not include the record score, so this relies on raiseInt
        // and lowerInt never pulling a stored extreme back inwards.
        store_->raiseInt(kHighestPrefix + std::to_string(board), range.first);
        store_->lowerInt(kLowestPrefix + std::to_string(board), range.second);
    }
}

void LocalGameServices::keepExtremes(int leaderboard, int score) {
    store_->raiseInt(kHighestPrefix + std::to_string(leaderboard), score);
    store_->lowerInt(kLowestPrefix + std::to_string(leaderboard), score);
}

std::optional<int> LocalGameServices::extreme(int leaderboard, bool highest) const {
    std::optional<int> out;
    const std::string key = (highest ? kHighestPrefix : kLowestPrefix) + std::to_string(leaderboard);
    // hasKey tells a board without a stored extreme from one whose extreme is 0. The submissions
    // are scanned as well, in case one was added without moving the extreme: a stored 500 and a
    // submission of 700 give 700 as the highest.
    if (store_->hasKey(key)) out = static_cast<int>(store_->getInt(key));
    for (const auto& s : submissions())
        if (s.leaderboard == leaderboard && (!out || (highest ? s.score > *out : s.score < *out)))
            out = s.score;
    return out;
}

void LocalGameServices::loadIdentifiers(const std::string& file) {
    const engine::PlistValue root = engine::readPlistFile(file);
    if (root.isNull()) return;  // the reader has logged the file
    // An array absent from the file leaves the list loaded before as it was; one that is present
    // replaces it whole.
    if (root.has("Achievements")) achievementIds_ = stringsOf(root["Achievements"]);
    if (root.has("Leaderboards")) leaderboardIds_ = stringsOf(root["Leaderboards"]);
}

std::string LocalGameServices::identifierAt(const std::vector<std::string>& ids, int index) {
    // The sign is checked before the cast, as -1 would become a huge index. No match gives an
    // empty identifier, and the record is still written.
    return index >= 0 && static_cast<std::size_t>(index) < ids.size() ? ids[static_cast<std::size_t>(index)]
                                                                      : "";
}

void LocalGameServices::submitScore(int leaderboard, int score) {
    // Noted before the check, so activity_ also shows calls that are then dropped.
    activity_.submitted.emplace_back(leaderboard, score);
    engine::keepRecent(activity_.submitted, kKeptActivity);
    if (leaderboard < 0) {
        engine::Log::warn(kTag, "score %d for leaderboard %d dropped: no such leaderboard", score,
                          leaderboard);
        return;
    }
    std::ostringstream record;
    // The order must match what submissions() reads: board 2, score 450 at time 1000 with
    // identifier abc is "2 450 1000 abc". The identifier goes last because it may be empty or hold
    // spaces.
    record << leaderboard << ' ' << score << ' ' << clock_() << ' '
           << identifierAt(leaderboardIds_, leaderboard);
    // The store numbers the record as it writes it: copies of the game sharing the folder
    // never write two submissions under one number.
    store_->appendRecord(kSubmissionPrefix, record.str(), kKeptSubmissions);
    // If the game stops between the two writes, the constructor brings the extremes up to date
    // from the record at the next start.
    keepExtremes(leaderboard, score);
}

void LocalGameServices::unlockAchievement(int achievement) {
    activity_.unlocked.push_back(achievement);
    engine::keepRecent(activity_.unlocked, kKeptActivity);
    if (achievement < 0) {
        engine::Log::warn(kTag, "achievement %d ignored: no such achievement", achievement);
        return;
    }
    const std::string key = kAchievementPrefix + std::to_string(achievement);
    if (store_->hasKey(key)) return;  // unlocked once, at its first time
    std::ostringstream record;
    record << clock_() << ' ' << identifierAt(achievementIds_, achievement);
    store_->setString(key, record.str());
    engine::Log::debug(kTag, "achievement %d unlocked", achievement);
}

void LocalGameServices::showLeaderboards() {
    noteOpened("leaderboards");
    engine::Log::debug(kTag, "leaderboards view opened");
    ServicesPanel::open(engine::Runtime::instance().runningScene(), ServicesPanel::Page::Leaderboards,
                        panelContent());
}

void LocalGameServices::showAchievements() {
    noteOpened("achievements");
    engine::Log::debug(kTag, "achievements view opened");
    ServicesPanel::open(engine::Runtime::instance().runningScene(), ServicesPanel::Page::Achievements,
                        panelContent());
}

std::vector<LocalGameServices::Submission> LocalGameServices::submissions() const {
    std::vector<Submission> out;
    for (const auto& key : store_->keysWithPrefix(kSubmissionPrefix)) {
        std::istringstream in(store_->getString(key));
        Submission s;
        if (!readNumber(in, s.leaderboard) || !readNumber(in, s.score) || !readNumber(in, s.time)) {
            engine::Log::warn(kTag, "unreadable record %s skipped", key.c_str());
            continue;
        }
        s.identifier = restOf(in);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<LocalGameServices::Unlock> LocalGameServices::unlocks() const {
    std::vector<Unlock> out;
    for (const auto& key : store_->keysWithPrefix(kAchievementPrefix)) {
        Unlock u;
        // The index comes from the key after the prefix: "achievement.12" gives 12, and
        // "achievement.12x" is skipped as unreadable.
        const char* first = key.data() + std::char_traits<char>::length(kAchievementPrefix);
        auto [end, ec] = std::from_chars(first, key.data() + key.size(), u.achievement);
        std::istringstream in(store_->getString(key));
        if (ec != std::errc() || end != key.data() + key.size() || !readNumber(in, u.time)) {
            engine::Log::warn(kTag, "unreadable record %s skipped", key.c_str());
            continue;
        }
        u.identifier = restOf(in);
        out.push_back(std::move(u));
    }
    // As text, achievement.10 comes before achievement.2, so the list is ordered by number here.
    std::sort(out.begin(), out.end(),
              [](const Unlock& a, const Unlock& b) { return a.achievement < b.achievement; });
    return out;
}

std::optional<int> LocalGameServices::bestScore(int leaderboard) const {
    // Highest by number, even on boards where lower is better; panelContent picks between this and
    // lowestScore.
    return extreme(leaderboard, true);
}

std::optional<int> LocalGameServices::lowestScore(int leaderboard) const {
    return extreme(leaderboard, false);
}

ServicesPanel::Content LocalGameServices::panelContent() const {
    ServicesPanel::Content content;
    for (int board = 0; board < ServicesPanel::kBoards; ++board)
        content.boards[static_cast<std::size_t>(board)] =
            ServicesPanel::lowerIsBetter(board) ? lowestScore(board) : bestScore(board);
    // unlockAchievement accepts any index from 0 up, so those beyond the panel's array are left
    // out here.
    for (const auto& u : unlocks())
        if (u.achievement >= 0 && u.achievement < ServicesPanel::kAchievements)
            content.unlockedAt[static_cast<std::size_t>(u.achievement)] = u.time;
    return content;
}

void LocalGameServices::noteOpened(const std::string& what) {
    activity_.opened.push_back(what);
    engine::keepRecent(activity_.opened, kKeptActivity);
}

LocalGameServices::Activity LocalGameServices::takeActivity() {
    // Hands over the notes and leaves an empty Activity, so each noted call is reported at most
    // once.
    return std::exchange(activity_, Activity{});
}
