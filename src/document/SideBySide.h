#pragma once

#include <cstddef>
#include <system_error>
#include <thread>

// Work from these sizes up is split over two threads: on a large project the
// first touch of fresh memory and the passes over it cost far more than
// starting a thread, on a small one less.
inline constexpr long long SideBySideFromBytes = 4 * 1024 * 1024;
inline constexpr std::size_t SideBySideFromTasks = 10000;

// Runs `second` on a thread of its own while `first` runs on the caller's,
// and returns once both are done. The two must share nothing they change.
// When the work is too small to be worth a thread, or no thread can be had,
// both run here, one after the other.
template <typename First, typename Second>
void RunSideBySide(First &&first, Second &&second, bool worthAThread = true)
{
    std::thread other;
    if (worthAThread) {
        try {
            other = std::thread(second);
        } catch (const std::system_error &) {
        }
    }
    first();
    if (other.joinable())
        other.join();
    else
        second();
}
