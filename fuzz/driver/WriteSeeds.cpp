// Seed writer: stores a harness's seeds as files of a libFuzzer corpus folder.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/FuzzSeeds.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  std::vector<std::vector<uint8_t>> seeds;
  FuzzSeeds(seeds);
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::string path = std::string(argv[1]) + "/seed-" + std::to_string(i);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    if (!seeds[i].empty()) std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
    std::fclose(f);
  }
  return 0;
}
