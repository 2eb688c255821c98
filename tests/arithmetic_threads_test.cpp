/*
 * Checks that the four arithmetic functions give the same results when many threads call them at
 * once. One thread first fills a table with the results for every pair of inputs; the threads then
 * only read it while recomputing each pair. The table comes from the same functions, so this shows
 * agreement between threads, not correct values.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <thread>
#include <vector>
#include <velmora/arithmetic.hpp>

namespace {

constexpr int inputs[] = {0,       1,           -1,          2,        -2,       7,
                          -7,      65536,       -65536,      46341,    1000003,  INT_MAX,
                          INT_MIN, INT_MAX - 1, INT_MIN + 1, 12345678, -87654321};
constexpr std::size_t count = std::size(inputs);

using results = std::array<int, 4>;

results compute(int a, int b) {
    return {add(a, b), unadd(a, b), aadd(a, b), unaadd(a, b)};
}

TEST(arithmetic_threads, sixteen_threads_at_once_agree_with_one) {
    std::vector<results> expected;
    for (const int a : inputs) {
        for (const int b : inputs) {
            expected.push_back(compute(a, b));
        }
    }
    constexpr int thread_count = 16;
    constexpr int rounds = 2000;
    // Each thread counts in its own element, so no lock is needed; the counts are read only after
    // the joins.
    std::vector<int> mismatches(thread_count, 0);
    std::vector<std::thread> threads;
    threads.reserve(thread_count);
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    // Each thread walks the table from its own starting point.
                    const std::size_t at = (i + static_cast<std::size_t>(t) * 7) % expected.size();
                    // Undoes the fill order, first operand outermost: with 17 inputs, index 20 is
                    // inputs[1] and inputs[3], the pair 1, 2.
                    if (compute(inputs[at / count], inputs[at % count]) != expected[at]) {
                        ++mismatches[static_cast<std::size_t>(t)];
                    }
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(thread_count, 0));
}

}  // namespace
