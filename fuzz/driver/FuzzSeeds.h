// Seeds of a fuzz harness: small valid inputs built by the fixture writers.
#pragma once

#include <cstdint>
#include <vector>

// Every harness defines this; the replay driver runs the seeds and mutations of them.
void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds);
