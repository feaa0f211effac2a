/*
 * Loads the printing module by its full path the first time any Printing function needs it, and
 * forwards defaultPrinterName and print to the entry points it exports. Each folder is tried once
 * and its outcome is remembered, including a failure together with its message. available and
 * print report that message when the module did not load.
 */
#include "ui/controls/Printing.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <map>

namespace {

struct Module
{
    const PrintModule::EntryPoints *entryPoints = nullptr;
    QString problem;
};

// Empty unless a test has named a folder; module reads it on each call.
QString &folderForTesting()
{
    static QString folder;
    return folder;
}

// Loaded once for the program's life, by its full path only: never from the
// working folder or a library search path.
const Module &module()
{
    // Keyed by folder, so a test that switches folders gets a separate load, and a folder already
    // tried is never tried again.
    static std::map<QString, Module> loaded;
    const QString folder = folderForTesting().isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(PrintModule::Folder))
        : folderForTesting();
    if (const auto found = loaded.find(folder); found != loaded.end())
        return found->second;
    Module module;
    QLibrary library(QDir(folder).filePath(QLatin1String(PrintModule::FileBaseName)));
    // Resolving the entry function also loads the library. A missing file or a missing symbol both
    // leave entry null.
    const auto entry = reinterpret_cast<PrintModule::EntryFunctionType *>(library.resolve(PrintModule::EntryFunction));
    if (entry)
        module.entryPoints = entry();
    else
        module.problem = QCoreApplication::translate("Printing",
                                                     "The printing part of Taskmere could not be loaded from %1. "
                                                     "Reinstalling Taskmere restores it.\n\n%2")
                             .arg(QDir::toNativeSeparators(folder), library.errorString());
    // A failed load is stored too, with only its problem text set.
    return loaded.emplace(folder, module).first->second;
}

} // namespace

namespace Printing {

Result available()
{
    const Module &loaded = module();
    return loaded.entryPoints ? Result::success() : Result::failure(loaded.problem);
}

QString defaultPrinterName()
{
    const Module &loaded = module();
    return loaded.entryPoints ? loaded.entryPoints->defaultPrinterName() : QString();
}

Result print(const PrintModule::Pages &pages, const PrintModule::Destination &destination)
{
    const Module &loaded = module();
    // Without a module, nothing is painted and the load problem becomes the failure.
    return loaded.entryPoints ? loaded.entryPoints->print(pages, destination) : Result::failure(loaded.problem);
}

// Takes effect on the next call to module; folders already loaded stay cached.
void useModuleFolderForTesting(const QString &folder)
{
    folderForTesting() = folder;
}

} // namespace Printing
