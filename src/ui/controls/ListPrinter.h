#pragma once

#include "shell/Result.h"

#include <QString>
#include <vector>

class QPagedPaintDevice;
class QPrinter;
class TaskListModel;

// Paints a list's rows onto the pages of a printer, a PDF file or any other
// paged device, under a title and a sub-title: a drawn check box before each
// row that has one, long texts wrapped, new pages as needed with the two
// title lines at the top of each. Black on white whatever the screen colours
// are, within 15 mm margins that it sets on the device.
class ListPrinter final
{
public:
    enum class Outcome { Painted, NotStarted, NotFinished };

    // With `shownRows` only those rows are printed, after a line that gives
    // the filter's note.
    ListPrinter(const TaskListModel &rows, const QString &title, const QString &subTitle,
                const std::vector<int> *shownRows = nullptr, const QString &filterNote = QString());

    Outcome paint(QPagedPaintDevice &device) const;
    // Paints onto the printer as it is set up; a failure names the printer or file.
    Result print(QPrinter &printer) const;

private:
    const TaskListModel &m_rows;
    QString m_title;
    QString m_subTitle;
    const std::vector<int> *m_shownRows;
    QString m_filterNote;
};
