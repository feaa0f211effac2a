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
    // Puts placeOf(p) for every place p, as an arrangement among shown rows
    // becomes one among all rows; placeOf must ascend with p.
    template <typename PlaceOf>
    void mapPlaces(PlaceOf &&placeOf)
    {
        for (qint32 &place : places)
            place = placeOf(place);
        for (qint32 &place : from)
            place = placeOf(place);
    }

private:
    // Where the task at each place from the first place moved to the last
    // goes, -1 where it stays: the cost follows the moved span, not the list.
    std::vector<qint32> destinations() const;
};

// How the chosen rows move among the shown rows. Rows are counted as shown:
// `chosen` holds ascending indexes among `count` shown rows, and so do the
// places of the arrangement, which the list maps to its rows; hidden rows
// keep their places. Each move looks only at the rows from the first to the
// last that it moves.
namespace TaskMoves {

// One shown row up or down; a chosen row that meets the edge or another
// chosen row that cannot move stays.
TaskArrangement up(int count, std::span<const int> chosen);
TaskArrangement down(int count, std::span<const int> chosen);
// The chosen rows together, in their order, before the shown row at that
// index (`count` puts them at the bottom).
TaskArrangement before(int count, std::span<const int> chosen, int index);

} // namespace TaskMoves
