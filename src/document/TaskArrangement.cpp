#include "document/TaskArrangement.h"

#include <algorithm>
#include <unordered_map>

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

TaskArrangement TaskArrangement::inverse() const
{
    std::unordered_map<qint32, qint32> goesTo;
    goesTo.reserve(places.size());
    for (std::size_t i = 0; i < places.size(); ++i)
        goesTo[from[i]] = places[i];
    TaskArrangement back;
    back.places = places;
    back.from.reserve(places.size());
    // The task now at goesTo[p] returns to p.
    for (const qint32 place : places)
        back.from.push_back(goesTo[place]);
    return back;
}

std::vector<int> TaskArrangement::placesAfter(std::span<const int> placesBefore) const
{
    std::unordered_map<qint32, qint32> goesTo;
    goesTo.reserve(places.size());
    for (std::size_t i = 0; i < places.size(); ++i)
        goesTo[from[i]] = places[i];
    std::vector<int> after;
    after.reserve(placesBefore.size());
    for (const int place : placesBefore) {
        const auto found = goesTo.find(place);
        after.push_back(found == goesTo.end() ? place : found->second);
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
