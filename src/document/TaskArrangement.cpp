/*
 * Turns task moves into arrangements that pair each listed place with the place its task comes
 * from, leaving unlisted places alone. The TaskMoves functions build them for moving chosen shown
 * rows up, down or before a row, over only the span that shifts; destinations maps that span, and
 * inverse and placesAfter read it.
 */
#include "document/TaskArrangement.h"

#include <algorithm>

namespace {

// Blocks of neighbouring chosen rows, as first and last index.
template <typename Visit>
void visitBlocks(std::span<const int> chosen, Visit &&visit)
{
    // Extends each block while the next index is one more than the previous, so {2, 3, 5} visits
    // (2, 3) and then (5, 5).
    for (std::size_t i = 0; i < chosen.size();) {
        std::size_t end = i + 1;
        while (end < chosen.size() && chosen[end] == chosen[end - 1] + 1)
            ++end;
        visit(chosen[i], chosen[end - 1]);
        i = end;
    }
}

} // namespace

std::vector<qint32> TaskArrangement::destinations() const
{
    if (places.empty())
        return {};
    const qint32 first = places.front();
    std::vector<qint32> goesTo(std::size_t(places.back() - first) + 1, -1);
    for (std::size_t i = 0; i < places.size(); ++i)
        goesTo[std::size_t(from[i] - first)] = places[i];
    return goesTo;
}

TaskArrangement TaskArrangement::inverse() const
{
    // For places {1, 2, 3} with from {2, 3, 1}, goesTo is {3, 1, 2}, so the inverse's from is {3,
    // 1, 2}: the task moved to 3 comes back to 1.
    const std::vector<qint32> goesTo = destinations();
    TaskArrangement back;
    back.places = places;
    back.from.reserve(places.size());
    // The task now at goesTo[p] returns to p.
    for (const qint32 place : places)
        back.from.push_back(goesTo[std::size_t(place - places.front())]);
    return back;
}

std::vector<int> TaskArrangement::placesAfter(std::span<const int> placesBefore) const
{
    const std::vector<qint32> goesTo = destinations();
    std::vector<int> after;
    after.reserve(placesBefore.size());
    for (const int place : placesBefore) {
        const bool within = !places.empty() && place >= places.front() && place <= places.back();
        const qint32 to = within ? goesTo[std::size_t(place - places.front())] : -1;
        // Either -1 or a place outside the span marks an unmoved task; the sort reorders moved
        // places that crossed each other.
        after.push_back(to >= 0 ? to : place);
    }
    std::sort(after.begin(), after.end());
    return after;
}

namespace TaskMoves {

TaskArrangement up(int count, std::span<const int> chosen)
{
    TaskArrangement arrangement;
    // A block moves up past the row above it, which takes the block's last place.
    visitBlocks(chosen, [&](int first, int last) {
        if (first <= 0 || last >= count)
            return;
        // Block 2..3 gives places {1, 2, 3} from {2, 3, 1}; an unchosen row always separates
        // blocks, so spans never overlap and places keep ascending.
        for (int row = first - 1; row <= last; ++row) {
            arrangement.places.push_back(row);
            arrangement.from.push_back(row == last ? first - 1 : row + 1);
        }
    });
    return arrangement;
}

TaskArrangement down(int count, std::span<const int> chosen)
{
    TaskArrangement arrangement;
    visitBlocks(chosen, [&](int first, int last) {
        if (first < 0 || last + 1 >= count)
            return;
        for (int row = first; row <= last + 1; ++row) {
            arrangement.places.push_back(row);
            arrangement.from.push_back(row == first ? last + 1 : row - 1);
        }
    });
    return arrangement;
}

TaskArrangement before(int count, std::span<const int> chosen, int index)
{
    TaskArrangement arrangement;
    if (chosen.empty() || chosen.front() < 0 || chosen.back() >= count)
        return arrangement;
    const int target = std::clamp(index, 0, count);
    // Rows outside [low, high] keep their places.
    const int low = std::min(target, chosen.front());
    // target - 1 is the last row that stays ahead of the block, so [low, high] covers every row
    // that can shift.
    const int high = std::max(target - 1, chosen.back());
    std::vector<qint32> order;
    order.reserve(std::size_t(high - low + 1));
    std::size_t next = 0;
    const auto unchosen = [&](int from, int to) {
        for (int row = from; row < to; ++row) {
            while (next < chosen.size() && chosen[next] < row)
                ++next;
            if (next >= chosen.size() || chosen[next] != row)
                order.push_back(row);
        }
    };
    unchosen(low, target);
    order.insert(order.end(), chosen.begin(), chosen.end());
    next = 0;
    unchosen(target, high + 1);
    arrangement.places.reserve(order.size());
    arrangement.from.reserve(order.size());
    // Count 6, chosen {1, 4}, index 3 gives order {2, 1, 4, 3} over places 1..4; places whose task
    // stays are left out.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const qint32 place = low + qint32(i);
        if (order[i] != place) {
            arrangement.places.push_back(place);
            arrangement.from.push_back(order[i]);
        }
    }
    return arrangement;
}

} // namespace TaskMoves
