#pragma once
// The desktop's leaderboards and achievements views: a panel over the running scene that lists
// the four boards' best values or the six achievements (locked or unlocked, each with its name
// and a line). It takes every touch and key while open; a tap anywhere or Escape closes it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <engine/Action.h>
#include <engine/Layer.h>
#include <engine/Scene.h>

class ServicesPanel : public engine::Layer {
public:
    static constexpr const char* kName = "ServicesPanel";
    static constexpr int kBoards = 4;
    static constexpr int kAchievements = 6;

    enum class Page { Leaderboards, Achievements };

    /// What the panel shows: each board's best value (none when nothing was submitted) and each
    /// achievement's unlock time in seconds since the Unix epoch (none while locked).
    struct Content {
        std::array<std::optional<int>, kBoards> boards{};
        std::array<std::optional<std::int64_t>, kAchievements> unlockedAt{};
        /// With a services server: its boards answered (global), the best scores' top rows,
        /// the player's rank on each board, the runs still waiting to be sent, and a line to
        /// show under the title instead of the usual one.
        struct Row {
            std::int64_t rank = 0;
            std::string name;
            std::int64_t value = 0;
            bool mine = false;
        };
        bool global = false;
        std::vector<Row> top;
        std::array<std::optional<std::int64_t>, kBoards> ranks{};
        std::optional<std::size_t> waiting;
        std::string note;
    };

    /// Opens the page over scene (replacing a panel already open there). Null without a scene.
    static ServicesPanel* open(engine::Scene* scene, Page page, const Content& content);

    /// A board's title ("Best score" ...), and whether a lower value is the better one.
    static const char* boardName(int board);
    static bool lowerIsBetter(int board);
    /// An achievement's name and its one line of explanation.
    static const char* achievementName(int achievement);
    static const char* achievementLine(int achievement);

    Page getPage() const { return page; }
    void close();

private:
    friend ServicesPanel* engine::make<ServicesPanel>();
    ServicesPanel() = default;

    void build(const Content& content);
    float cardHeight() const;
    void addTitle(const char* text, const char* icon, const char* subtitle);
    void addBoards(const Content& content);
    void addGlobalBoards(const Content& content);
    void addWaiting(const Content& content);
    void addAchievements(const Content& content);
    void addEvent();

    Page page = Page::Leaderboards;
    bool global = false;
    bool withWaiting = false;
};
