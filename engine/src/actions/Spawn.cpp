/*
 * Runs several actions side by side on one node. Unfinished parts get the same full dt, and the
 * whole ends with its longest part.
 */
#include <algorithm>

#include "engine/Action.h"

namespace engine {

Spawn* Spawn::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}

Spawn* Spawn::create(const std::vector<Action*>& actions) {
    Spawn* spawn = make<Spawn>();
    for (Action* a : actions) spawn->actions_.pushBack(a);
    return spawn;
}

Action* Spawn::clone() const {
    Spawn* copy = make<Spawn>();
    for (Action* a : actions_) copy->actions_.pushBack(a->clone());
    return copy;
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (Action* a : actions_) a->startWithTarget(target);
}

double Spawn::step(double dt) {
    // Done when the longest part is: what that part left over is what the spawn leaves.
    double left = dt;
    bool allDone = true;
    for (Action* a : actions_) {
        // Finished in an earlier step: stepping it again would apply its end value once more.
        if (a->isDone()) continue;
        const double l = a->step(dt);
        if (!target_) return 0;
        // With dt 0.1, parts that leave 0.04 and 0.01 make the spawn leave 0.01.
        if (a->isDone())
            left = std::min(left, l);
        else
            allDone = false;
    }
    return allDone ? left : 0;
}

bool Spawn::isDone() const {
    // True for an empty spawn, whose step hands back the whole dt.
    return std::all_of(actions_.begin(), actions_.end(), [](const Action* a) { return a->isDone(); });
}

void Spawn::stop() {
    for (Action* a : actions_)
        if (!a->isDone()) a->stop();
    Action::stop();
}

double Spawn::getDuration() const {
    double longest = 0;
    for (Action* a : actions_) {
        const double d = a->getDuration();
        // One part of negative length makes the whole -1.
        if (d < 0) return -1;
        longest = std::max(longest, d);
    }
    return longest;
}

}  // namespace engine
