/*
 * Builds the change for moving tasks: the arrangement forward, its inverse backward, and cursors
 * that choose the same tasks before and after.
 */
#include "document/TaskListChange.h"

TaskListChange TaskListChange::arrange(TaskArrangement arrangement, std::vector<int> chosenBefore, int currentBefore)
{
    TaskListChange change;
    std::vector<int> chosenAfter = arrangement.placesAfter(chosenBefore);
    int currentAfter = -1;
    if (currentBefore >= 0) {
        const int current[] = {currentBefore};
        currentAfter = arrangement.placesAfter(current).front();
    }
    // The inverse is taken before the arrangement is moved out.
    change.backward.arrangeTasks(arrangement.inverse());
    change.forward.arrangeTasks(std::move(arrangement));
    change.cursorAfter = ListCursor::choosing(std::move(chosenAfter), currentAfter);
    change.cursorBefore = ListCursor::choosing(std::move(chosenBefore), currentBefore);
    return change;
}
