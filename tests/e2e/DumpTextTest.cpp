// The dump's text, byte for byte: seeded headless runs (the menu and its pages, every mode, a
// level in play with all its kinds of characters and items, pause, game over, the video offer,
// the final screen, a log line full of control characters, broken UTF-8 and non-ASCII text)
// must print exactly the dumps kept in tests/e2e/dumps, which the game wrote before its JSON
// went onto nlohmann. The cases and the script that writes the fixtures are in that folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(REDHOOD_SOURCE_DIR) / "tests" / "e2e" / "dumps";

struct Case {
    std::string name;
    std::vector<std::string> options;
    std::map<std::string, std::optional<std::string>> env;
};

// \xNN in a fixture's value stands for the byte NN.
std::string decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\x") == 0 && i + 4 <= text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    std::ifstream in(kFixtures / "cases.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        Case c;
        if (!(words >> c.name) || c.name[0] == '#') continue;
        for (std::string word; words >> word;) {
            const std::size_t eq = word.find('=');
            if (eq != std::string::npos && word[0] != '-')
                c.env[word.substr(0, eq)] = decoded(word.substr(eq + 1));
            else
                c.options.push_back(word);
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<std::string> dumpLines(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : e2e::lines(text))
        if (!line.empty() && line[0] == '{') out.push_back(line);
    return out;
}

TEST(DumpTextTest, EverySeededRunPrintsTheDumpsTheGameHasAlwaysPrinted) {
    const std::vector<Case> all = cases();
    ASSERT_GE(all.size(), 6u) << "cases.txt not found in " << kFixtures;
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        const fs::path dir = e2e::scratch("e2e-dump-text", c.name);
        std::vector<std::string> args = {"--headless",
                                         "--script",
                                         (kFixtures / (c.name + ".script")).string(),
                                         "--seed",
                                         "7",
                                         "--data-dir",
                                         (dir / "data").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const e2e::Outcome outcome =
            e2e::GameProcess::run(args, dir, "", e2e::environmentWith(c.env, "REDHOOD_"));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::vector<std::string> got = dumpLines(outcome.out);
        const std::vector<std::string> want = dumpLines(e2e::slurp(kFixtures / (c.name + ".dumps")));
        ASSERT_FALSE(want.empty());
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            if (got[i] == want[i]) continue;
            const auto [g, w] = std::mismatch(got[i].begin(), got[i].end(), want[i].begin(), want[i].end());
            const std::size_t at = static_cast<std::size_t>(g - got[i].begin());
            const std::size_t from = at < 80 ? 0 : at - 80;
            ADD_FAILURE() << "dump " << i << " differs at byte " << at << "\n  printed: ..."
                          << got[i].substr(from, 160) << "\n  kept:    ..." << want[i].substr(from, 160)
                          << "\n(when the game now dumps other values on purpose, write the fixtures again "
                             "with tests/e2e/dumps/generate)";
            break;
        }
    }
}

}  // namespace
