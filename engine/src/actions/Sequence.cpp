#include "engine/Action.h"

namespace engine {

Sequence* Sequence::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}

Sequence* Sequence::create(const std::vector<Action*>& actions) {
    Sequence* sequence = make<Sequence>();
    for (Action* a : actions) sequence->actions_.pushBack(a);
    return sequence;
}

Action* Sequence::clone() const {
    Sequence* copy = make<Sequence>();
    for (Action* a : actions_) copy->actions_.pushBack(a->clone());
    return copy;
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    current_ = 0;
    if (!actions_.empty()) actions_[0]->startWithTarget(target);
}

double Sequence::step(double dt) {
    double left = dt;
    while (current_ < actions_.size()) {
        Action* a = actions_[current_];
        left = a->step(left);
        // Stopped from inside the step (the node was removed with clean-up, say).
        if (!target_) return 0;
        if (!a->isDone()) return 0;
        // The next step starts at once with the time the finished one did not use.
        if (++current_ < actions_.size()) actions_[current_]->startWithTarget(target_);
    }
    return left;
}

bool Sequence::isDone() const {
    return current_ >= actions_.size();
}

void Sequence::stop() {
    if (current_ < actions_.size()) actions_[current_]->stop();
    Action::stop();
}

double Sequence::getDuration() const {
    double total = 0;
    for (Action* a : actions_) {
        const double d = a->getDuration();
        if (d < 0) return -1;
        total += d;
    }
    return total;
}

}  // namespace engine
