#pragma once

#include <QString>

// Ends the benchmark with a message (exit status 2) when a step did not do
// its work: a figure from a failed step would be meaningless.
[[noreturn]] void FailBench(const QString &message);
