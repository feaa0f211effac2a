#include "document/TaskArrangement.h"

#include <algorithm>

namespace {

// Marks which shown indexes hold a chosen row; both lists ascend.
std::vector<char> chosenMarks(std::span<const int> shownRows, std::span<const int> chosenRows)
{
    std::vector<char> chosen(shownRows.size(), 0);
    std::size_t next = 0;
    for (std::size_t i = 0; i < shownRows.size() && next < chosenRows.size(); ++i) {
        while (next < chosenRows.size() && chosenRows[next] < shownRows[i])
            ++next;
        if (next < chosenRows.size() && chosenRows[next] == shownRows[i])
            chosen[i] = 1;
    }
    return chosen;
}

// `order` lists, for each shown index, the shown index its row comes from.
TaskArrangement fromOrder(std::span<const int> shownRows, const std::vector<int> &order)
{
    TaskArrangement arrangement;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] != int(i)) {
            arrangement.places.push_back(shownRows[i]);
            arrangement.from.push_back(shownRows[std::size_t(order[i])]);
        }
    }
    return arrangement;
}

std::vector<int> identity(std::size_t count)
{
    std::vector<int> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = int(i);
    return order;
}

} // namespace

std::vector<qint32> TaskArrangement::destinations() const
{
    // Indexed by place up to the last one moved; a plain array beats a hash
    // map even when most places move.
    std::vector<qint32> goesTo(places.empty() ? 0 : std::size_t(places.back()) + 1, -1);
    for (std::size_t i = 0; i < places.size(); ++i)
        goesTo[std::size_t(from[i])] = places[i];
    return goesTo;
}

TaskArrangement TaskArrangement::inverse() const
{
    const std::vector<qint32> goesTo = destinations();
    TaskArrangement back;
    back.places = places;
    back.from.reserve(places.size());
    // The task now at goesTo[p] returns to p.
    for (const qint32 place : places)
        back.from.push_back(goesTo[std::size_t(place)]);
    return back;
}

std::vector<int> TaskArrangement::placesAfter(std::span<const int> placesBefore) const
{
    const std::vector<qint32> goesTo = destinations();
    std::vector<int> after;
    after.reserve(placesBefore.size());
    for (const int place : placesBefore) {
        const bool moved = place >= 0 && std::size_t(place) < goesTo.size() && goesTo[std::size_t(place)] >= 0;
        after.push_back(moved ? goesTo[std::size_t(place)] : place);
    }
    std::sort(after.begin(), after.end());
    return after;
}

namespace TaskMoves {

TaskArrangement up(std::span<const int> shownRows, std::span<const int> chosenRows)
{
    const std::vector<char> chosen = chosenMarks(shownRows, chosenRows);
    std::vector<int> order = identity(shownRows.size());
    // Walking down, each chosen row trades places with an unchosen one
    // above it, so a block of chosen rows moves up as one.
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (chosen[std::size_t(order[i])] && !chosen[std::size_t(order[i - 1])])
            std::swap(order[i], order[i - 1]);
    }
    return fromOrder(shownRows, order);
}

TaskArrangement down(std::span<const int> shownRows, std::span<const int> chosenRows)
{
    const std::vector<char> chosen = chosenMarks(shownRows, chosenRows);
    std::vector<int> order = identity(shownRows.size());
    for (std::size_t i = order.size(); i-- > 1;) {
        if (chosen[std::size_t(order[i - 1])] && !chosen[std::size_t(order[i])])
            std::swap(order[i], order[i - 1]);
    }
    return fromOrder(shownRows, order);
}

TaskArrangement before(std::span<const int> shownRows, std::span<const int> chosenRows, int shownIndex)
{
    const std::vector<char> chosen = chosenMarks(shownRows, chosenRows);
    const int count = int(shownRows.size());
    const int target = std::clamp(shownIndex, 0, count);
    std::vector<int> order;
    order.reserve(shownRows.size());
    for (int i = 0; i < target; ++i) {
        if (!chosen[std::size_t(i)])
            order.push_back(i);
    }
    for (int i = 0; i < count; ++i) {
        if (chosen[std::size_t(i)])
            order.push_back(i);
    }
    for (int i = target; i < count; ++i) {
        if (!chosen[std::size_t(i)])
            order.push_back(i);
    }
    return fromOrder(shownRows, order);
}

} // namespace TaskMoves
