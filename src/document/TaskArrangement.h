#pragma once

#include <QtGlobal>
#include <span>
#include <vector>

// A reordering of some tasks among the places they hold: the task at
// from[i] goes to places[i]. The places ascend; `from` holds the same
// places in another order. The file's order is the list's order, so one
// arrangement serves the document and the list alike.
struct TaskArrangement
{
    std::vector<qint32> places;
    std::vector<qint32> from;

    bool isEmpty() const { return places.empty(); }
    // The arrangement that puts every task back.
    TaskArrangement inverse() const;
    // Where tasks that stood at these places (ascending) stand afterwards, ascending.
    std::vector<int> placesAfter(std::span<const int> placesBefore) const;

private:
    // Where the task at each place goes, -1 where it stays.
    std::vector<qint32> destinations() const;
};

// How the chosen rows move among the shown rows; hidden rows keep their places.
namespace TaskMoves {

// One shown row up or down; a chosen row that meets the edge or another
// chosen row that cannot move stays.
TaskArrangement up(std::span<const int> shownRows, std::span<const int> chosenRows);
TaskArrangement down(std::span<const int> shownRows, std::span<const int> chosenRows);
// The chosen rows together, in their order, before the shown row at that
// index (the count of shown rows puts them at the bottom).
TaskArrangement before(std::span<const int> shownRows, std::span<const int> chosenRows, int shownIndex);

} // namespace TaskMoves
