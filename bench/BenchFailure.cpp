/*
 * Prints the message on stderr after the tool's prefix and exits with status 2.
 */
#include "BenchFailure.h"

#include <cstdio>
#include <cstdlib>

void FailBench(const QString &message)
{
    std::fprintf(stderr, "taskmere-bench: %s\n", qPrintable(message));
    std::exit(2);
}
