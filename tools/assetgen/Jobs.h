#pragma once
// The generator's jobs. They are independent and may run side by side; their pictures appear in
// the contact sheet in the order of this list, whatever order they ran in.

#include <functional>
#include <string>
#include <vector>

#include "Output.h"

namespace assetgen {

struct Job {
    std::string name;
    std::function<void(Output&)> run;
    /// Rough cost, so that the slow jobs start first.
    int weight = 1;
};

const std::vector<Job>& jobs();

}  // namespace assetgen
