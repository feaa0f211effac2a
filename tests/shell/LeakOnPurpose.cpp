// Preloaded into the program by the sanitizer build's leak-check test: it
// leaks one block as the program starts. LeakSanitizer reports it only when
// the program ends the ordinary way, with main returning and the libraries
// cleaning up; a program that cut its exit short would hide every leak.
#include <cstdio>
#include <cstdlib>

namespace {

struct LeakOnPurpose
{
    LeakOnPurpose()
    {
        void *block = std::malloc(4242);
        // Printed, so the compiler cannot drop the block; forgotten here.
        std::fprintf(stderr, "leak-on-purpose: %p\n", block);
    }
};

const LeakOnPurpose leak;

} // namespace
