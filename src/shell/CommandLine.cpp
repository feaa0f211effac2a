/*
 * Turns the program's arguments into a Request and answers, in the terminal, every request that
 * needs no window. read looks for a merge first, because the three words after --merge are files
 * whatever they look like. Otherwise a QCommandLineParser judges help, version and unknown
 * options. Project files are taken only once Qt has removed its own options, and before that
 * ownOptionsOnly hides Qt's words and values from the parser. answerInTerminal prints, refuses or
 * merges, and leaves Run to the caller.
 */
#include "shell/CommandLine.h"

#include "shell/MergeCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QUrl>

#include <cstdio>

namespace CommandLine {

namespace {

// Every function here stops judging at this word, so whatever follows it is never taken for an
// option.
const QString EndOfOptions = QStringLiteral("--");
const QString MergeOption = QStringLiteral("--merge");

// One dash and a word: Qt's own options (-platform, -style, -reverse, ...).
bool isQtStyleOption(const QString &argument)
{
    // Longer than two characters, so "-h" and "-v" stay Taskmere's own; "--help" starts with "--"
    // and is excluded too. "-style" counts as Qt's, "-h" does not.
    return argument.size() > 2 && argument.startsWith(QLatin1Char('-')) && !argument.startsWith(EndOfOptions);
}

// Before Qt has taken its options, their words and values cannot be told
// from file names, so only options are kept, up to the end of options.
QStringList ownOptionsOnly(const QStringList &arguments)
{
    // The program's name is kept first, because QCommandLineParser::parse passes over the first
    // word.
    QStringList kept{arguments.value(0)};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == EndOfOptions)
            break;
        // File names, Qt's option values and a lone "-" are all dropped: ["taskmere", "-style",
        // "fusion", "-h", "a.tlx"] becomes ["taskmere", "-h"].
        if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1 && !isQtStyleOption(argument))
            kept.append(argument);
    }
    return kept;
}

// A desktop may hand over a file:// address instead of a path.
QString absolutePath(const QString &argument)
{
    if (argument.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        if (url.isLocalFile())
            return QDir::cleanPath(url.toLocalFile());
    }
    // cleanPath folds "." and "..": from /home/u/work, "../a.tlx" gives "/home/u/a.tlx".
    return QDir::cleanPath(QDir::current().absoluteFilePath(argument));
}

// git's merge driver is run as "taskmere --merge %O %A %B": the three
// words after the option are files whatever they look like.
std::optional<Request> mergeRequest(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(MergeOption);
    const qsizetype end = arguments.indexOf(EndOfOptions);
    // An index of -1 means no --merge, and 0 means it is the program's name; after "--" it is a
    // file name, so these leave the normal parse to deal with it.
    if (at < 1 || (end >= 0 && end < at))
        return std::nullopt;
    // Only "taskmere --merge BASE OURS THEIRS" is accepted, exactly five words with the option
    // second; any other word anywhere refuses it.
    if (at != 1 || arguments.size() != 5)
        return Request{Action::Refuse, {}, QStringLiteral("taskmere: --merge comes alone, followed by three files: BASE OURS THEIRS.")};
    return Request{Action::Merge, {absolutePath(arguments.at(2)), absolutePath(arguments.at(3)), absolutePath(arguments.at(4))}, {}};
}

} // namespace

Request read(const QStringList &arguments, QtOptions qtOptions)
{
    if (std::optional<Request> merge = mergeRequest(arguments))
        return *merge;
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    // "-bogus" is one unknown option, as Qt's own options are words too.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const bool judgeAll = qtOptions == QtOptions::Removed;
    // An unknown option, such as "--bogus", refuses the run with the parser's own sentence.
    if (!parser.parse(judgeAll ? arguments : ownOptionsOnly(arguments)))
        return {Action::Refuse, {}, QStringLiteral("taskmere: ") + parser.errorText()};
    if (parser.isSet(help))
        return {Action::Help, {}, {}};
    if (parser.isSet(version))
        return {Action::Version, {}, {}};
    Request request;
    // Before Qt has removed its options, a value such as "fusion" would look like a file, so no
    // files are read then.
    if (judgeAll) {
        for (const QString &file : parser.positionalArguments())
            request.projectFiles.append(absolutePath(file));
    }
    return request;
}

bool namesPlatform(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == EndOfOptions)
            return false;
        // Both "-platform offscreen" and "-platform=offscreen" count.
        if (argument == QLatin1String("-platform") || argument.startsWith(QLatin1String("-platform=")))
            return true;
    }
    return false;
}

QStringList argumentsOf(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

std::optional<int> answerInTerminal(const Request &request)
{
    switch (request.action) {
    case Action::Help:
        // fputs adds no newline, as usage() already ends with one.
        std::fputs(qUtf8Printable(usage()), stdout);
        return 0;
    case Action::Version:
        std::printf("%s\n", qUtf8Printable(versionText()));
        return 0;
    case Action::Refuse:
        std::fprintf(stderr, "%s\n%s", qUtf8Printable(request.problem), qUtf8Printable(usage()));
        return 2;
    case Action::Merge: {
        // A Merge request always holds three paths, because mergeRequest is the only place that
        // builds one.
        const MergeCommand::Outcome outcome =
            MergeCommand::run(request.projectFiles.at(0), request.projectFiles.at(1), request.projectFiles.at(2));
        for (const QString &line : outcome.lines)
            std::fprintf(stderr, "%s\n", qUtf8Printable(line));
        return outcome.status;
    }
    case Action::Run:
        break;
    }
    return std::nullopt;
}

QString usage()
{
    return QStringLiteral(
        "Usage: taskmere [OPTION]... [FILE.tlx]...\n"
        "       taskmere --merge BASE OURS THEIRS\n"
        "Keeps a to-do list for each of your projects.\n"
        "\n"
        "  FILE.tlx       open this project file in the project window; with several,\n"
        "                 the first is opened and the others are named in a message\n"
        "  -h, --help     print this help and end\n"
        "  -v, --version  print the version and end\n"
        "  --merge BASE OURS THEIRS\n"
        "                 merge two versions of a project file by task, as git's merge\n"
        "                 driver: the result replaces OURS; exit status 1 when a\n"
        "                 conflict kept both versions, 2 when a file was unusable\n"
        "  --             end of options: every word after it is a file\n"
        "\n"
        "Qt's own options, such as -platform NAME and -style NAME, are accepted too.\n"
        "The user guide opens with F1; see also the manual page taskmere(1).\n");
}

QString versionText()
{
    return QStringLiteral("Taskmere " TASKMERE_VERSION);
}

} // namespace CommandLine
