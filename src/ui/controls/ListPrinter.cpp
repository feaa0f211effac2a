/*
 * Paints a list model's rows onto any paged device. paint sets 15 mm margins, opens a painter and
 * feeds each row through PageWriter: every row, or only the filtered rows after a line holding the
 * filter note. PageWriter wraps each text to the page width and turns the page before a line that
 * would cross the bottom, redrawing the two title lines at the top of each page. It keeps the
 * titles by reference for that. print turns paint's outcome, and any error state the printer
 * reports afterwards, into a Result naming the output file, the printer, or the default printer.
 */
#include "ui/controls/ListPrinter.h"

#include "ui/controls/TaskListModel.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <limits>

namespace {

enum class CheckMark { None, Clear, Ticked };

// The output file name comes first, then the printer name; when both are empty the message falls
// back to a translated generic phrase.
QString destinationName(const QPrinter &printer)
{
    if (!printer.outputFileName().isEmpty())
        return printer.outputFileName();
    if (!printer.printerName().isEmpty())
        return printer.printerName();
    return QCoreApplication::translate("ListPrinter", "the default printer");
}

// Writes wrapped lines down the page and turns to a new page, headed by the
// two title lines, whenever the next line would cross the bottom.
class PageWriter final
{
public:
    PageWriter(QPainter &painter, QPagedPaintDevice &printer, const QString &title, const QString &subTitle)
        : m_painter(painter)
        , m_printer(printer)
        , m_area(0, 0, printer.width(), printer.height())
        , m_title(title)
        , m_subTitle(subTitle)
    {
        m_bodyFont.setPointSizeF(10);
        m_titleFont.setPointSizeF(12);
        m_titleFont.setBold(true);
        // Metrics are taken against the device, so the box size and row gap follow its resolution
        // rather than the screen's.
        const QFontMetricsF body(m_bodyFont, &printer);
        m_boxSide = body.ascent() * 0.8;
        m_rowGap = body.height() * 0.25;
        // The first page is headed before any row is written, as every later page is by newPage.
        writeHeading();
    }

    void writeRow(const QString &text, CheckMark mark)
    {
        writeLines(text, m_bodyFont, mark);
        // The gap follows the whole row, so the wrapped lines of one row stay packed together.
        m_y += m_rowGap;
    }

private:
    void writeHeading()
    {
        // While the heading is written, m_y can never exceed this, so writeLines never turns a
        // page in the middle of the titles.
        m_headingBottom = std::numeric_limits<qreal>::max();
        writeLines(m_title, m_titleFont, CheckMark::None);
        writeLines(m_subTitle, m_bodyFont, CheckMark::None);
        const qreal gap = QFontMetricsF(m_bodyFont, &m_printer).height() * 0.6;
        m_painter.setPen(QPen(Qt::black, m_boxSide / 12));
        m_painter.drawLine(QLineF(m_area.left(), m_y + gap / 2, m_area.right(), m_y + gap / 2));
        m_y += gap;
        // Rows below this mark may be moved to a new page; see the check in writeLines.
        m_headingBottom = m_y;
    }

    void newPage()
    {
        m_printer.newPage();
        m_y = m_area.top();
        writeHeading();
    }

    void writeLines(const QString &text, const QFont &font, CheckMark mark)
    {
        // The text starts 1.8 box sides in, which leaves the box plus a space 0.8 of a side wide.
        const qreal indent = mark == CheckMark::None ? 0 : m_boxSide * 1.8;
        QTextLayout layout(text, font, &m_printer);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_area.width() - indent);
            // Lines are stacked from 0 only to fix their breaks; the drawing loop places each one
            // at m_y itself.
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();

        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // A page that holds only its heading takes the line anyway, so an
            // overlong line cannot turn pages for ever.
            if (m_y + line.height() > m_area.bottom() && m_y > m_headingBottom)
                newPage();
            // Only the first line of a wrapped row gets the box.
            if (i == 0 && mark != CheckMark::None)
                drawCheckBox(m_y, line.height(), mark == CheckMark::Ticked);
            m_painter.setPen(Qt::black);
            // Subtracting line.y() cancels the layout's own offset, so the line lands exactly at
            // m_y.
            line.draw(&m_painter, QPointF(m_area.left() + indent, m_y - line.y()));
            m_y += line.height();
        }
    }

    // Vector lines rather than a font glyph, so the mark prints on any printer.
    void drawCheckBox(qreal lineTop, qreal lineHeight, bool ticked)
    {
        // The box is centred vertically on the line it marks.
        const QRectF box(m_area.left(), lineTop + (lineHeight - m_boxSide) / 2, m_boxSide, m_boxSide);
        m_painter.setPen(QPen(Qt::black, m_boxSide / 10));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(box);
        if (!ticked)
            return;
        const QPointF tick[] = {
            box.topLeft() + QPointF(box.width() * 0.2, box.height() * 0.55),
            box.topLeft() + QPointF(box.width() * 0.42, box.height() * 0.78),
            box.topLeft() + QPointF(box.width() * 0.82, box.height() * 0.22),
        };
        m_painter.setPen(QPen(Qt::black, m_boxSide / 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_painter.drawPolyline(tick, 3);
    }

    QPainter &m_painter;
    QPagedPaintDevice &m_printer;
    const QRectF m_area;
    const QString &m_title;
    const QString &m_subTitle;
    QFont m_bodyFont;
    QFont m_titleFont;
    qreal m_boxSide = 0;
    qreal m_rowGap = 0;
    qreal m_y = 0;
    qreal m_headingBottom = 0;
};

} // namespace

ListPrinter::ListPrinter(const TaskListModel &rows, const QString &title, const QString &subTitle,
                         const std::vector<int> *shownRows, const QString &filterNote)
    : m_rows(rows)
    , m_title(title)
    , m_subTitle(subTitle)
    , m_shownRows(shownRows)
    , m_filterNote(filterNote)
{
}

ListPrinter::Outcome ListPrinter::paint(QPagedPaintDevice &printer) const
{
    // Paper margins of our own: a PDF printer's default ones are a mere 10 points.
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer))
        return Outcome::NotStarted;

    PageWriter writer(painter, printer, m_title, m_subTitle);
    const auto writeRow = [&](int row) {
        // Any check state other than 1 prints as a clear box; lists without a check column get no
        // box at all.
        const CheckMark mark = !m_rows.hasCheckColumn() ? CheckMark::None
                               : m_rows.check(row) == 1 ? CheckMark::Ticked
                                                        : CheckMark::Clear;
        writer.writeRow(m_rows.text(row), mark);
    };
    if (m_shownRows) {
        writer.writeRow(m_filterNote, CheckMark::None);
        for (const int row : *m_shownRows)
            writeRow(row);
    } else {
        for (int row = 0; row < m_rows.rowCount(); ++row)
            writeRow(row);
    }
    // A painter that fails to finish counts as NotFinished, even though every row was drawn.
    return painter.end() ? Outcome::Painted : Outcome::NotFinished;
}

Result ListPrinter::print(QPrinter &printer) const
{
    const Outcome outcome = paint(printer);
    if (outcome == Outcome::NotStarted)
        return Result::failure(QCoreApplication::translate("ListPrinter", "Could not start printing to %1.")
                                   .arg(destinationName(printer)));
    // A printer left in its error state fails the print even when painting itself finished.
    if (outcome == Outcome::NotFinished || printer.printerState() == QPrinter::Error)
        return Result::failure(
            QCoreApplication::translate("ListPrinter", "Printing to %1 failed.").arg(destinationName(printer)));
    return Result::success();
}
