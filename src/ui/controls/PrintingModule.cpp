// The printing module, loaded by the program the first time it prints.
#include "ui/controls/PrintModule.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Empty when the system reports no default printer.
QString defaultPrinterName()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    return printer.isNull() ? QString() : printer.printerName();
}

// Names the destination in an error message: the output file first, then the printer's name, then
// a generic phrase for the default printer.
QString destinationName(const QPrinter &printer)
{
    if (!printer.outputFileName().isEmpty())
        return printer.outputFileName();
    if (!printer.printerName().isEmpty())
        return printer.printerName();
    return QCoreApplication::translate("ListPrinter", "the default printer");
}

// A named PDF file wins over a printer name. With neither, QPrinter prints to the system's default
// printer.
Result print(const PrintModule::Pages &pages, const PrintModule::Destination &destination)
{
    using Outcome = PrintModule::Pages::Outcome;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(destination.title);
    if (!destination.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(destination.pdfFile);
    } else if (!destination.printerName.isEmpty()) {
        printer.setPrinterName(destination.printerName);
    }
    // pages paints onto the printer; its outcome tells a print that never began from one cut
    // short.
    const Outcome outcome = pages.paint(printer);
    if (outcome == Outcome::NotStarted)
        return Result::failure(QCoreApplication::translate("ListPrinter", "Could not start printing to %1.")
                                   .arg(destinationName(printer)));
    // A print the pages report as finished still fails when the printer ends in its error state.
    if (outcome == Outcome::NotFinished || printer.printerState() == QPrinter::Error)
        return Result::failure(
            QCoreApplication::translate("ListPrinter", "Printing to %1 failed.").arg(destinationName(printer)));
    return Result::success();
}

} // namespace

// Exported with C linkage, so QLibrary can resolve it by the plain name in EntryFunction. The
// table is static, so the pointer stays valid after the call returns.
extern "C" Q_DECL_EXPORT const PrintModule::EntryPoints *taskmerePrintingEntryPoints()
{
    static constexpr PrintModule::EntryPoints entryPoints{defaultPrinterName, print};
    return &entryPoints;
}
