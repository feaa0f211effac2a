#pragma once

#include <QString>

// Gives a test process what the fault matrix needs, whoever runs it: file
// permissions that hold (root, and a process with capabilities, ignores them)
// and, where the system allows a private mount namespace, a tiny disk that
// can be filled. Enter it while the process still has one thread, before the
// application object exists.
namespace Sandbox {

struct State
{
    // A 64 KiB file system for full-disk cases; empty when none could be made.
    QString smallDisk;
    QString whyNoSmallDisk;
    // Whether a read-only file or folder really refuses this process.
    bool permissionsHold = false;
    QString whyPermissionsDoNotHold;
};

void enter();
const State &state();

// Fills the disk that holds `filler` by writing that file until no room is
// left, then frees `room` bytes again: whole blocks first, then single bytes
// into what the last block left.
bool fillDisk(const QString &filler, qint64 room = 0);

} // namespace Sandbox
