// Loads a project once, then on every "save" line from its input forks a
// child that flips one task and saves, over and over, until the test kills
// it; the helper reaps the child and says so. Forking spares reloading the
// large project before each kill. With "--time N" it instead saves N times
// and prints the mean time of one save in microseconds, so the test can aim
// its kills inside saves.
#include "SaveLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void saveForever(ProjectDocument &document, const QString &path)
{
    for (;;) {
        flipMiddleTask(document);
        if (const Result saved = document.SaveToFile(path); !saved) {
            std::fprintf(stderr, "%s\n", qPrintable(saved.message()));
            ::_exit(1);
        }
    }
}

int serve(ProjectDocument &document, const QString &path)
{
    const pid_t parent = ::getpid();
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strcmp(line, "save\n") != 0)
            return 2;
        const pid_t child = ::fork();
        if (child < 0)
            return 1;
        if (child == 0) {
            // A saver outliving its helper (a test that stopped early) would
            // save forever.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            saveForever(document, path);
        }
        std::printf("%d\n", int(child));
        std::fflush(stdout);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::printf("reaped %d\n", WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status));
        std::fflush(stdout);
    }
    return 0;
}

int timeSaves(ProjectDocument &document, const QString &path, long long saves)
{
    QElapsedTimer clock;
    clock.start();
    for (long long i = 0; i < saves; ++i) {
        flipMiddleTask(document);
        if (const Result saved = document.SaveToFile(path); !saved) {
            std::fprintf(stderr, "%s\n", qPrintable(saved.message()));
            return 1;
        }
    }
    std::printf("%lld\n", clock.nsecsElapsed() / 1000 / std::max(saves, 1LL));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool timing = args.size() == 4 && args.at(2) == QLatin1String("--time");
    if (args.size() != 2 && !timing) {
        std::fprintf(stderr, "usage: %s PROJECT [--time SAVES]\n", argv[0]);
        return 2;
    }
    ProjectDocument document;
    if (const Result loaded = document.LoadFromFile(args.at(1)); !loaded) {
        std::fprintf(stderr, "%s\n", qPrintable(loaded.message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return timing ? timeSaves(document, args.at(1), args.at(3).toLongLong()) : serve(document, args.at(1));
}
