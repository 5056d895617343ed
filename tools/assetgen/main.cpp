// assetgen: draws every picture of the game, packs its sprite sheets, synthesises its sounds and
// copies the hand-written data files and the font, all into one asset root.
//
//   assetgen --out DIR --font FONT_FILE [--data ASSETS_SOURCE_DIR] [--only JOB,...] [--threads N]
//
// The same sources always give byte-identical files, however many threads run the jobs.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ContactSheet.h"
#include "Jobs.h"
#include "Output.h"

namespace {

namespace fs = std::filesystem;

// Parses the options, runs the chosen drawing and sound jobs on a pool of threads, then copies
// data and font and writes a contact sheet. Workers take jobs from a shared counter and leave each
// outcome in a slot of its own, which main reads only after joining them. Exit code 2 means bad
// usage and 1 a failed job or final step; a failed job also stops the run before anything is
// copied.
void usage() {
    std::fprintf(stderr,
                 "usage: assetgen --out DIR --font FONT_FILE [--data ASSETS_SOURCE_DIR] [--only JOB,...] "
                 "[--threads N]\n");
}

/// Copies the hand-written data (particle files, identifiers, licence notes) under the root.
void copyData(const fs::path& from, const fs::path& root) {
    // The list is complete before the first copy, so files written by the copying cannot turn up
    // in the walk. Sorting makes the order independent of the file system.
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(from))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        const fs::path rel = fs::relative(f, from);
        fs::create_directories((root / rel).parent_path());
        fs::copy_file(f, root / rel, fs::copy_options::overwrite_existing);
    }
}

// An empty error marks success; main ignores the other fields when it is set.
struct Result {
    std::vector<assetgen::Output::Shown> shown;
    int files = 0;
    double ms = 0;
    std::string error;
};

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir, dataDir, fontFile;
    std::set<std::string> only;
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last falls through to the error branch.
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue)
            outDir = argv[++i];
        else if (arg == "--data" && hasValue)
            dataDir = argv[++i];
        else if (arg == "--font" && hasValue)
            fontFile = argv[++i];
        else if (arg == "--threads" && hasValue)
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (arg == "--only" && hasValue) {
            std::stringstream list(argv[++i]);
            for (std::string job; std::getline(list, job, ',');) only.insert(job);
        } else {
            std::fprintf(stderr, "assetgen: unknown or incomplete option %s\n", arg.c_str());
            usage();
            return 2;
        }
    }
    if (outDir.empty() || fontFile.empty()) {
        usage();
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    const std::vector<assetgen::Job>& all = assetgen::jobs();
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (only.empty() || only.count(all[i].name)) chosen.push_back(i);
    // The costly jobs start first; results are kept by list position.
    std::vector<std::size_t> runOrder = chosen;
    // The stable sort keeps jobs of equal weight in list order.
    std::stable_sort(runOrder.begin(), runOrder.end(),
                     [&](auto a, auto b) { return all[a].weight > all[b].weight; });

    // Sized once for all jobs and never grown, so workers can write to different elements without
    // a lock.
    std::vector<Result> results(all.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        try {
            // FreeType objects are not shared between threads: each worker has its own font.
            const assetgen::Font font(fontFile);
            // The atomic increment hands each position to one worker only. A worker stops when it
            // draws a number past the end.
            for (std::size_t k; (k = next++) < runOrder.size();) {
                const std::size_t i = runOrder[k];
                const auto t0 = std::chrono::steady_clock::now();
                // A failing job is recorded here and the worker goes on with the next one.
                try {
                    assetgen::Output out(outDir, font);
                    all[i].run(out);
                    results[i].shown = out.shown();
                    results[i].files = out.filesWritten();
                } catch (const std::exception& e) {
                    results[i].error = e.what();
                }
                results[i].ms = msSince(t0);
            }
        } catch (const std::exception& e) {
            // Reached when the worker's font cannot be loaded. It claims the jobs still waiting
            // and marks them failed, so none is left looking successful; an exception leaving the
            // thread would end the program.
            for (std::size_t k; (k = next++) < runOrder.size();) results[runOrder[k]].error = e.what();
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::min<std::size_t>(threads, runOrder.size()); ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();

    int failures = 0, files = 0;
    std::vector<assetgen::Output::Shown> shown;
    // Walking chosen instead of runOrder keeps the report and the contact sheet in list order,
    // whichever job finished first.
    for (std::size_t i : chosen) {
        const Result& r = results[i];
        if (!r.error.empty()) {
            std::fprintf(stderr, "assetgen: %s: %s\n", all[i].name.c_str(), r.error.c_str());
            ++failures;
            continue;
        }
        std::printf("assetgen: %-12s %7.0f ms\n", all[i].name.c_str(), r.ms);
        files += r.files;
        shown.insert(shown.end(), r.shown.begin(), r.shown.end());
    }
    if (failures > 0) return 1;

    try {
        // Data and font are copied only on a full run. With --only, the contact sheet is still
        // written, from the chosen jobs' pictures.
        if (!dataDir.empty() && only.empty() && fs::is_directory(dataDir)) copyData(dataDir, outDir);
        if (only.empty()) {
            fs::create_directories(fs::path(outDir) / "fonts");
            fs::copy_file(fontFile, fs::path(outDir) / "fonts" / "Marker Felt.ttf",
                          fs::copy_options::overwrite_existing);
        }
        const auto t0 = std::chrono::steady_clock::now();
        {
            const assetgen::Font font(fontFile);
            assetgen::contactSheet(shown, font).writePng(fs::path(outDir) / "contact-sheet.png");
        }
        std::printf("assetgen: %-12s %7.0f ms\n", "contact", msSince(t0));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    shown.clear();
    // By now the workers' fonts ended with their threads and the sheet's font with its block, so
    // no Font object is alive.
    assetgen::releaseFonts();
    std::printf("assetgen: %d files in %s on %u threads (%.2f s)\n", files, outDir.c_str(), threads,
                msSince(start) / 1000);
    return 0;
}
