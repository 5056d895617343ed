#pragma once
// The host activity's static methods, reached the way a native library reaches them: looked
// up by name and signature (native-interface notation, "(I)V", "()Z", "()I") at each call.
// A lookup can fail (no such method, or the signature differs); the caller then skips that
// one call. On the desktop the table is filled with methods over the local game services.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

class HostActivity {
public:
    /// A static method: takes at most one int ("(I)"; 0 otherwise) and answers an int
    /// (a "Z" result is 0 or 1; a "V" result is ignored).
    using Method = std::function<std::int32_t(std::int32_t)>;

    /// The process's host activity.
    static HostActivity& instance();

    /// Adds or replaces the method with that name and signature.
    void define(const std::string& name, const std::string& signature, Method method);
    /// Removes every method.
    void clear();
    /// The method with exactly this name and signature, or null.
    const Method* find(const std::string& name, const std::string& signature) const;
    /// Looks the method up and calls it. nullopt, with one log line naming the method, when
    /// the lookup fails.
    std::optional<std::int32_t> call(const std::string& name, const std::string& signature,
                                     std::int32_t argument = 0) const;

    /// Fills the table with the desktop's methods: the local game services are always
    /// available; "openLeaderboard"/"openAchievement" pick the index that the following
    /// submit / update / request uses; "updateAchievement" unlocks at 100 (percent);
    /// "requestScoreFromLeaderboard" answers through the native callback at the next frame
    /// and "collectScore" gives the highest stored score of the picked leaderboard;
    /// "exitGame" calls exitHandler.
    void defineDesktopMethods();
    /// Called by the desktop's "exitGame" (the entry sets it to stop the host).
    std::function<void()> exitHandler;

private:
    std::map<std::pair<std::string, std::string>, Method> methods_;
    int leaderboard_ = 0;
    int achievement_ = 0;
};
