// Writes the largest databases of the benchmarks into a directory, for the
// whole-process figures of scripts/bench.sh:  filora_bench_data DIR
#include <cstdio>
#include <filesystem>

#include "bench_data.h"
#include "model/workspace.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  std::filesystem::current_path(argv[1]);
  filora::resetWorkspace();
  benchdata::writeLargestDatabases();
  return 0;
}
