#pragma once
// In-memory records that a long run would grow for ever (calls a test double saw, what a game
// did since a dump nobody asks for) keep a recent window instead, as the log does.

#include <cstddef>
#include <vector>

namespace engine {

/// Keeps the newest entries of a record that is appended to: once it holds twice `keep`, the
/// oldest are dropped down to `keep` (so it holds between keep and 2 x keep, at the cost of
/// one move of `keep` entries every `keep` appends).
template <class T>
void keepRecent(std::vector<T>& record, std::size_t keep) {
    if (record.size() >= 2 * keep)
        record.erase(record.begin(), record.end() - static_cast<std::ptrdiff_t>(keep));
}

}  // namespace engine
