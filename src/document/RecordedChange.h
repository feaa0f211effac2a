#pragma once

#include "document/SavedTasks.h"
#include "document/TaskArrangement.h"
#include "shell/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

class ProjectDocument;

// One change to a project as the recovery record keeps it: the steps that
// take the document from its state before the change to its state after.
// Replayed on the document as it stood, they give the same tree, byte for
// byte, as the change itself gave.
struct RecordedChange
{
    enum class Kind : quint8 {
        RemoveTasks = 1,  // the tasks with these ids go
        PlaceTasks = 2,   // these tasks come in at their places
        RewriteTasks = 3, // these tasks, in place, are written anew
        SetRoot = 4,      // the root's attributes become these
        ArrangeTasks = 5, // the tasks move among their places
        AppendTasks = 6,  // these new tasks come in after everything the root holds
    };
    struct Step
    {
        Kind kind;
        std::vector<qint32> taskIds;
        SavedTasks tasks;
        SavedRoot root;
        TaskArrangement arrangement;
    };
    std::vector<Step> steps;

    void removeTasks(std::vector<qint32> taskIds);
    void placeTasks(SavedTasks tasks);
    void appendTasks(SavedTasks tasks);
    void rewriteTasks(SavedTasks tasks);
    void setRoot(SavedRoot root);
    void arrangeTasks(TaskArrangement arrangement);
};

QByteArray EncodeChange(const RecordedChange &change);
// Nothing when the bytes are not a change that EncodeChange wrote.
std::optional<RecordedChange> DecodeChange(QByteArrayView bytes);
// Fails, naming what did not fit, when the change does not belong to the
// document as it stands; the document may then be partly changed.
Result ApplyChange(ProjectDocument &document, const RecordedChange &change);
// One step of a change, checked the same way. `removedPlaces`, for a step
// that removes tasks, are their places as PlacesOfTasks gives them.
Result ApplyStep(ProjectDocument &document, const RecordedChange::Step &step, const std::vector<qint32> &removedPlaces);
