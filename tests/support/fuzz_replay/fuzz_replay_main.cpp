// Runs a fuzz target without libFuzzer: every file of the seed folders given as arguments,
// then a fixed number of inputs from a seeded generator (mutations of the seeds and random
// bytes), so each reader of outside input is exercised by every test run.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// libFuzzer never hands a target a null pointer, an empty input included; nor does the replay.
static void run_one(const std::vector<uint8_t> &input)
{
    static const uint8_t empty = 0;
    LLVMFuzzerTestOneInput(input.empty() ? &empty : input.data(), input.size());
}

int main(int argc, char **argv)
{
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!std::filesystem::is_directory(argv[i], ec)) continue;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(argv[i], ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    for (const auto &s : seeds) run_one(s);

    const char *seed_env = getenv("VELMORA_FUZZ_SEED");
    uint32_t seed = seed_env ? (uint32_t)strtoul(seed_env, nullptr, 10) : 12345u;
    printf("fuzz replay: %zu seed files, generator seed %u\n", seeds.size(), seed);
    std::mt19937 rng(seed);
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> input;
        if (!seeds.empty() && (rng() & 3) != 0) {
            input = seeds[rng() % seeds.size()];
            int flips = 1 + (int)(rng() % 8);
            for (int f = 0; f < flips && !input.empty(); ++f) {
                switch (rng() % 4) {
                    case 0:
                        input[rng() % input.size()] ^= (uint8_t)(1u << (rng() % 8));
                        break;
                    case 1:
                        input[rng() % input.size()] = (uint8_t)rng();
                        break;
                    case 2:
                        input.resize(rng() % (input.size() + 1));
                        break;
                    default:
                        input.insert(input.begin() + (long)(rng() % (input.size() + 1)), (uint8_t)rng());
                        break;
                }
            }
        } else {
            input.resize(rng() % 512);
            for (uint8_t &b : input) b = (uint8_t)rng();
        }
        run_one(input);
    }
    return 0;
}
