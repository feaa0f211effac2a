#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// Wall-clock timing and the median that every reported figure is.
namespace Timing {

using Clock = std::chrono::steady_clock;

inline double msBetween(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Milliseconds one call of the function takes.
template <typename Function>
double timeMs(Function &&function)
{
    const Clock::time_point start = Clock::now();
    function();
    return msBetween(start, Clock::now());
}

// The middle sample; the mean of the two middle ones for an even count.
inline double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

} // namespace Timing
