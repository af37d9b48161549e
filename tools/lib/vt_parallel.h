// Runs independent jobs on a few threads and keeps their results in job order,
// so that a build that generates much content stays quick and its output the same.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

template <typename T>
std::vector<T> vt_parallel_map(const std::vector<std::function<T()>>& jobs, unsigned max_threads = 4) {
    std::vector<T> results(jobs.size());
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        for (size_t i = next++; i < jobs.size(); i = next++) results[i] = jobs[i]();
    };
    unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, max_threads);
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < count; ++t) threads.emplace_back(worker);
    worker();
    for (std::thread& thread : threads) thread.join();
    return results;
}
