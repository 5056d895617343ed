/*
 * Each override does its local work first and then adds what the server side needs. Both server
 * requests go through client_ and finish in a callback: one redraws the leaderboards page if it is
 * still up, the other fills serverScores_, which playerScore reads. playerScore asks the server
 * nothing itself, so it has a value only after an answered requestPlayerScores.
 */
#include "platform/ConnectedGameServices.h"

#include <engine/Ref.h>
#include <engine/Runtime.h>
#include <engine/Scene.h>

ConnectedGameServices::ConnectedGameServices(const std::string& databasePath, const std::string& url,
                                             engine::Settings& store)
    : LocalGameServices(databasePath), client_(url, store) {}

void ConnectedGameServices::submitScore(int leaderboard, int score) {
    LocalGameServices::submitScore(leaderboard, score);
    // GameData::submitScore sends the four boards in order; the last one ends a report.
    if (leaderboard == 3 && onScoresSubmitted) onScoresSubmitted();
}

void ConnectedGameServices::unlockAchievement(int achievement) {
    LocalGameServices::unlockAchievement(achievement);
    // The set takes an achievement even when the local store already had it from an earlier run;
    // negative indices stay out, as they do in the store.
    if (achievement >= 0) sessionUnlocks_.insert(achievement);
}

void ConnectedGameServices::showLeaderboards() {
    // The local page opens at once; the server's boards replace it when they come, unless the
    // player has closed it meanwhile.
    LocalGameServices::showLeaderboards();
    engine::Scene* scene = engine::Runtime::instance().runningScene();
    if (!scene) return;
    auto* opened = dynamic_cast<ServicesPanel*>(scene->getChildByName(ServicesPanel::kName));
    if (!opened) return;
    // Holding the panel keeps it alive until the answer, so the callback can compare its parent
    // with the scene running then; a closed panel or a changed scene drops the answer.
    engine::Ptr<ServicesPanel> panel(opened);
    const std::size_t waiting = client_.waiting();
    const std::string me = client_.playerId();
    client_.fetchBoards(
        "all", 10, [this, panel, waiting, me](std::optional<std::vector<ServicesClient::Board>> boards) {
            ServicesPanel* still = panel.get();
            engine::Scene* now = engine::Runtime::instance().runningScene();
            if (!still || !now || still->getParent() != now) return;
            ServicesPanel::Content content = panelContent();
            content.waiting = waiting;
            if (!boards) {
                content.note = "The server is not answering: this computer's records";
            } else {
                content.global = true;
                // Bounded by both sizes: a reply with fewer boards leaves the remaining ranks
                // untouched, and extra boards are ignored.
                for (std::size_t b = 0; b < boards->size() && b < ServicesPanel::kBoards; ++b) {
                    const auto& board = (*boards)[b];
                    if (board.mine) content.ranks[b] = board.mine->rank;
                    if (b == 0)
                        for (const auto& e : board.top)
                            content.top.push_back({e.rank, e.name, e.value, e.player == me});
                }
            }
            ServicesPanel::open(now, ServicesPanel::Page::Leaderboards, content);
        });
}

void ConnectedGameServices::requestPlayerScores(std::function<void()> answered) {
    client_.fetchBoards("all", 1, [this, answered = std::move(answered)](auto boards) {
        // With no answer, or no entry of the player's on a board, the value from an earlier
        // request stays; answered runs either way, so its caller is not left waiting.
        if (boards)
            for (std::size_t b = 0; b < boards->size() && b < serverScores_.size(); ++b)
                if (const auto& mine = (*boards)[b].mine) serverScores_[b] = static_cast<int>(mine->value);
        if (answered) answered();
    });
}

std::optional<int> ConnectedGameServices::playerScore(int leaderboard) const {
    if (leaderboard < 0 || leaderboard >= ServicesPanel::kBoards) return std::nullopt;
    return serverScores_[static_cast<std::size_t>(leaderboard)];
}
