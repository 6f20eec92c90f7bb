// SPDX-License-Identifier: GPL-3.0-or-later
// Command-line driver for bench/compare_rename.sh and bench/compare_swap.sh:
//   norvanta-bench-rename_driver make FOLDER N    creates N empty files
//   norvanta-bench-rename_driver floor FOLDER     renames every file X to new_X (bare loop)
//   norvanta-bench-rename_driver journal FOLDER JOURNALS  the executor with its journal in JOURNALS
//   norvanta-bench-rename_driver swap-floor FOLDER        swaps the names of sorted pairs, one
//                                                          renameat2(RENAME_EXCHANGE) per pair
//   norvanta-bench-rename_driver swap FOLDER JOURNALS     the same swaps through the executor
//   norvanta-bench-rename_driver swap-parked FOLDER JOURNALS  the same, each swap through a temporary
//                                                          name (as where exchanges are refused)
//   norvanta-bench-rename_driver floor-sixty FOLDER  renames every X0.txt ... X5.txt to X0_x.txt ...
//                                                     (bare renameat2 loop; compare_cli_rename.sh's change)
//   norvanta-bench-rename_driver preview-floor FOLDER  reads the folder and prints each path with the
//                                                     name IMG_ replaced by Photo_ (compare_cli_preview.sh)
// Prints the number of files renamed (the preview floor prints its lines).

#include "bench/tools/rename_workload.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What any preview has to do at least: one pass over the folder, each new name computed by the
// same expression engine, one output line per entry.
int PreviewFloor(const std::string& folder) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("IMG_"), PCRE2_ZERO_TERMINATED, PCRE2_UTF,
                                     &error, &offset, nullptr);
    if (!code) return 2;
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 1;
    static char out[1 << 16];
    std::setvbuf(stdout, out, _IOFBF, sizeof out);
    char name[1024];
    const auto replacement = reinterpret_cast<PCRE2_SPTR>("Photo_");
    while (dirent* entry = readdir(dir)) {
        const std::string_view listed = entry->d_name;
        if (listed == "." || listed == "..") continue;
        PCRE2_SIZE length = sizeof name;
        const int done = pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(listed.data()), listed.size(), 0,
                                          PCRE2_SUBSTITUTE_GLOBAL, match, nullptr, replacement, 6,
                                          reinterpret_cast<PCRE2_UCHAR*>(name), &length);
        if (done < 0) continue;
        std::fwrite(folder.data(), 1, folder.size(), stdout);
        std::fputc('/', stdout);
        std::fwrite(listed.data(), 1, listed.size(), stdout);
        std::fputc('\t', stdout);
        std::fwrite(name, 1, length, stdout);
        std::fputc('\n', stdout);
    }
    closedir(dir);
    std::fflush(stdout);
    pcre2_match_data_free(match);
    pcre2_code_free(code);
    return 0;
}

// The bare loop for "the stem ends in 0 to 5: _x after it": one no-replace renameat2 per file
// and nothing else (no lstat, no plan, no journal), the least a safe rename can do.
size_t FloorSixty(const std::string& folder, const std::vector<std::string>& names) {
    size_t renamed = 0;
    std::string from;
    std::string to;
    for (const std::string& name : names) {
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0 || name[dot - 1] < '0' || name[dot - 1] > '5') continue;
        from.assign(folder).append("/").append(name);
        to.assign(folder).append("/").append(name, 0, dot).append("_x").append(name, dot);
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) ++renamed;
    }
    return renamed;
}

} // namespace

int main(int argc, char** argv) {
    using namespace norvanta::bench;
    if (argc == 4 && std::strcmp(argv[1], "make") == 0)
        return MakeFiles(argv[2], std::strtoull(argv[3], nullptr, 10)) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "preview-floor") == 0) return PreviewFloor(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "floor-sixty") == 0) {
        const std::string folder = argv[2];
        std::printf("%zu\n", FloorSixty(folder, ListNames(folder)));
        return 0;
    }
    const bool journalled =
        argc == 4 && (std::strcmp(argv[1], "journal") == 0 || std::strncmp(argv[1], "swap", 4) == 0);
    if (argc != 3 && !journalled) {
        std::fprintf(stderr,
                     "usage: %s make FOLDER N | floor FOLDER | journal FOLDER JOURNALS | swap-floor FOLDER | "
                     "swap FOLDER JOURNALS | swap-parked FOLDER JOURNALS | floor-sixty FOLDER | "
                     "preview-floor FOLDER\n",
                     argv[0]);
        return 2;
    }
    const std::string folder = argv[2];
    const bool swap = std::strncmp(argv[1], "swap", 4) == 0;
    std::vector<std::string> names = swap ? PairedNames(folder) : ListNames(folder);
    size_t renamed = 0;
    if (std::strcmp(argv[1], "floor") == 0)
        renamed = FloorRename(folder, names);
    else if (std::strcmp(argv[1], "swap-floor") == 0)
        renamed = FloorSwap(folder, names);
    else if (std::strcmp(argv[1], "swap") == 0)
        renamed = ExecutorSwap(folder, names, std::string(argv[3]) + "/");
    else if (std::strcmp(argv[1], "swap-parked") == 0) {
        norvanta::SetExchangeRefusedForTesting(true, false);
        renamed = ExecutorSwap(folder, names, std::string(argv[3]) + "/");
    } else if (journalled)
        renamed = ExecutorRename(folder, names, std::string(argv[3]) + "/");
    else
        return 2;
    std::printf("%zu\n", renamed);
    return renamed == names.size() ? 0 : 1;
}
