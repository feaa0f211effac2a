#pragma once

#include "shell/Result.h"

#include <QString>

class QPagedPaintDevice;

// The printing module and the program share these types; both come from one
// build, so the module's entry points need no version of their own. The
// module is the only part that links Qt's printing library (see Printing.h).
namespace PrintModule {

// Where a print goes: a PDF file when one is named, else the printer named
// (the system's default when empty).
struct Destination
{
    QString printerName;
    QString pdfFile;
    // The document's name: the print job's name, a PDF file's title.
    QString title;
};

// What a print paints, page after page, onto the device the module makes.
class Pages
{
public:
    enum class Outcome { Painted, NotStarted, NotFinished };

    virtual ~Pages() = default;
    virtual Outcome paint(QPagedPaintDevice &device) const = 0;
};

struct EntryPoints
{
    QString (*defaultPrinterName)();
    Result (*print)(const Pages &pages, const Destination &destination);
};

// The module's folder within the program's, its file name without the
// suffix, and the function it exports, which gives the entry points. In a
// folder of its own, a Debian package need not run ldconfig for it.
inline constexpr char Folder[] = "plugins";
inline constexpr char FileBaseName[] = "taskmere-printing";
inline constexpr char EntryFunction[] = "taskmerePrintingEntryPoints";
using EntryFunctionType = const EntryPoints *();

} // namespace PrintModule
