#pragma once

#include "shell/Result.h"
#include "ui/controls/PrintModule.h"

#include <QString>

// Printing through the module in the program's folder, loaded the first time the
// program prints. The module links Qt's printing library; linked by the
// program itself, that library took a millisecond of every start.
namespace Printing {

// Whether the module is there and loads; else a message that says why.
Result available();

// The system's default printer; empty when it has none or printing is not available.
QString defaultPrinterName();

Result print(const PrintModule::Pages &pages, const PrintModule::Destination &destination);

// Tests only: the folder the module is loaded from; empty, the program's own.
void useModuleFolderForTesting(const QString &folder);

} // namespace Printing
