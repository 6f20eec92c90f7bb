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
// Prints the number of files renamed.

#include "bench/tools/rename_workload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    using namespace norvanta::bench;
    if (argc == 4 && std::strcmp(argv[1], "make") == 0)
        return MakeFiles(argv[2], std::strtoull(argv[3], nullptr, 10)) ? 0 : 1;
    const bool journalled =
        argc == 4 && (std::strcmp(argv[1], "journal") == 0 || std::strncmp(argv[1], "swap", 4) == 0);
    if (argc != 3 && !journalled) {
        std::fprintf(stderr,
                     "usage: %s make FOLDER N | floor FOLDER | journal FOLDER JOURNALS | swap-floor FOLDER | "
                     "swap FOLDER JOURNALS | swap-parked FOLDER JOURNALS\n",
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
