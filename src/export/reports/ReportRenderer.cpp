/*
 * Renders a Report as HTML and paints it onto paged devices, with PDF output built on top. The
 * heading and the body are built separately as HTML strings. toHtml joins them into one document
 * without page numbers. paint lays the body out in the room left between heading and footer, and
 * redraws the heading with its page number on each page. writePdf sets up a 300 dpi PDF writer
 * over a CheckedFile, calls paint, and reports open or commit failures through the optional error
 * text.
 */
#include "export/reports/ReportRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include "base/CheckedFile.h"
#include "base/XmlText.h"

namespace ReportRenderer {

namespace {

// Every host text passes through here before reaching the HTML. Escaping comes first, so the <br/>
// tags added afterwards stay markup.
QString esc(const QString &s)
{
    // Host text reaches the report here; what XML cannot carry has no place in it either.
    QString e = xmlCarriableText(s).toHtmlEscaped();
    // \r\n is replaced before the lone characters so that a Windows line end gives one break, not
    // two: "a\r\nb" becomes "a<br/>b".
    e.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
    e.replace(QLatin1Char('\r'), QLatin1String("<br/>"));
    e.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return e;
}

// Page 0, as toHtml passes, leaves the page cell empty; paint passes the real page and page count.
// Subtitles follow the title on their own lines inside the same bold paragraph.
QString headingHtml(const Report &r, int page, int pages)
{
    QString h;
    h += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>");
    h += QStringLiteral("<b style=\"font-size:11pt\">") + esc(r.clientName) + QStringLiteral("</b><br/>");
    h += esc(r.address) + QStringLiteral("<br/>CNPJ: ") + esc(r.cnpj) + QStringLiteral("<br/>") + esc(r.exerciseLine);
    h += QStringLiteral("</td><td align=\"right\" valign=\"top\">");
    if (page > 0)
        h += QStringLiteral("Página %1 de %2").arg(page).arg(pages);
    h += QStringLiteral("</td></tr></table>");
    h += QStringLiteral("<p align=\"center\" style=\"font-size:12pt\"><b>") + esc(r.title);
    for (const QString &line : r.subtitles)
        h += QStringLiteral("<br/>") + esc(line);
    h += QStringLiteral("</b></p><hr/>");
    return h;
}

// A width, in percent, goes only on the first widths.size() headers, and later columns get none.
// Rows are written cell by cell, with no check of their length against the header.
QString tableHtml(const QStringList &columns, const QList<int> &widths, const QList<QStringList> &rows)
{
    QString b = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" border=\"0\"><tr>");
    for (int i = 0; i < columns.size(); ++i) {
        const QString width = i < widths.size() ? QStringLiteral(" width=\"%1%\"").arg(widths[i]) : QString();
        b += QStringLiteral("<th align=\"left\" bgcolor=\"#d8efd8\"") + width + QLatin1Char('>') + esc(columns[i])
             + QStringLiteral("</th>");
    }
    b += QStringLiteral("</tr>");
    for (const QStringList &row : rows) {
        b += QStringLiteral("<tr>");
        for (const QString &cell : row)
            b += QStringLiteral("<td>") + esc(cell) + QStringLiteral("</td>");
        b += QStringLiteral("</tr>");
    }
    b += QStringLiteral("</table>");
    return b;
}

// Parts come in a fixed order. Notes come first, then a blank spacer only when there are notes,
// then the main table if the report is a table. Each block follows as a coloured band with its
// label lines, and each section as an optional heading over a table without set widths.
QString bodyHtml(const Report &r)
{
    QString b;
    for (const QString &line : r.notes)
        b += QStringLiteral("<p style=\"margin-top:0; margin-bottom:0\">") + esc(line) + QStringLiteral("</p>");
    if (!r.notes.isEmpty())
        b += QStringLiteral("<p style=\"margin:0\">&nbsp;</p>");
    if (r.isTable())
        b += tableHtml(r.columns, r.columnWidths, r.rows);
    for (const ReportBlock &block : r.blocks) {
        b += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\"><tr bgcolor=\"#d8efd8\">");
        b += QStringLiteral("<td><b>") + esc(block.bandLeftLabel) + QStringLiteral("</b>") + esc(block.bandLeftValue)
             + QStringLiteral("</td>");
        b += QStringLiteral("<td align=\"right\"><b>") + esc(block.bandRightLabel) + QStringLiteral("</b>")
             + esc(block.bandRightValue) + QStringLiteral("</td></tr></table>");
        for (const auto &line : block.lines)
            b += QStringLiteral("<p style=\"margin-top:2px; margin-bottom:2px\"><b>") + esc(line.first)
                 + QStringLiteral("</b> ") + esc(line.second) + QStringLiteral("</p>");
        b += QStringLiteral("<p style=\"margin:0\">&nbsp;</p>");
    }
    for (const ReportSection &section : r.sections) {
        if (!section.heading.isEmpty())
            b += QStringLiteral("<p style=\"margin-top:6px; margin-bottom:2px\"><b>") + esc(section.heading)
                 + QStringLiteral("</b></p>");
        b += tableHtml(section.columns, {}, section.rows);
    }
    return b;
}

} // namespace

QString toHtml(const Report &report)
{
    return QStringLiteral("<html><body>") + headingHtml(report, 0, 0) + bodyHtml(report) + QStringLiteral("</body></html>");
}

void paint(const Report &report, QPagedPaintDevice &device)
{
    // A4 portrait with 6.35 mm margins on every side. The paint rectangle is then taken in device
    // pixels, so every length below is in device units.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter));
    const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const qreal width = page.width();

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);

    // The heading is laid out once to know its height, the body is then
    // paginated in the room that remains on each page.
    // Documents are laid out with the device's own resolution, or text drawn
    // on a 300 dpi page would come out a third of its size.
    QTextDocument heading;
    heading.documentLayout()->setPaintDevice(&device);
    heading.setDefaultFont(font);
    heading.setDocumentMargin(0);
    heading.setPageSize(QSizeF(width, 1e9));
    // Measured with "Página 1 de 1"; the body's room per page is derived from this one height.
    heading.setHtml(headingHtml(report, 1, 1));
    const qreal headingHeight = heading.size().height();
    QFont footerFont = font;
    footerFont.setPointSizeF(7.5);
    const QFontMetricsF footerMetrics(footerFont, &device);
    // Room for the footer is a fifth of an inch, plus one line of the 7.5 pt font when there is
    // footer text. At 300 dpi the first part is 60 pixels.
    const qreal footerHeight = device.logicalDpiY() * 0.2 + (report.footer.isEmpty() ? 0 : footerMetrics.height());

    QTextDocument body;
    body.documentLayout()->setPaintDevice(&device);
    body.setDefaultFont(font);
    body.setDocumentMargin(0);
    body.setHtml(bodyHtml(report));
    const qreal room = page.height() - headingHeight - footerHeight;
    body.setPageSize(QSizeF(width, room));
    // An empty body still gives one page, so the heading and footer are always painted.
    const int pages = qMax(1, body.pageCount());

    QPainter painter(&device);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            device.newPage();
        // The heading is rebuilt on every page because its page number changes.
        QTextDocument h;
        h.documentLayout()->setPaintDevice(&device);
        h.setDefaultFont(font);
        h.setDocumentMargin(0);
        h.setPageSize(QSizeF(width, 1e9));
        h.setHtml(headingHtml(report, p + 1, pages));
        h.drawContents(&painter);

        painter.save();
        // Moving the origin up by p pages of body and clipping to that page's slice draws slice p
        // just below the heading. With room 3000, page 2 (p = 1) shows body y 3000 to 6000,
        // starting at headingHeight.
        painter.translate(0, headingHeight - p * room);
        const QRectF clip(0, p * room, width, room);
        body.drawContents(&painter, clip);
        painter.restore();

        // The rule sits a tenth of an inch below the top of the footer room, and the footer text
        // fills the space from the rule to the page bottom.
        const qreal y = page.height() - footerHeight + device.logicalDpiY() * 0.1;
        painter.drawLine(QPointF(0, y), QPointF(width, y));
        if (!report.footer.isEmpty()) {
            painter.save();
            painter.setFont(footerFont);
            painter.drawText(QRectF(0, y, width, page.height() - y), Qt::AlignLeft | Qt::AlignVCenter, report.footer);
            painter.restore();
        }
    }
    painter.end();
}

bool writePdf(const Report &report, const QString &path, QString *error)
{
    // Drawn into a temporary file renamed at the end, like every file we write;
    // the PDF engine ignores failed writes, the file does not.
    CheckedFile file(path);
    if (!file.open()) {
        if (error)
            *error = file.errorMessage();
        return false;
    }
    {
        // The PDF writer lives in its own scope, so it is destroyed before the file is committed.
        QPdfWriter pdf(&file);
        pdf.setTitle(xmlCarriableText(report.title));
        pdf.setCreator(QStringLiteral("TCE-RR [SAGRES 2014]"));
        pdf.setResolution(300);
        paint(report, pdf);
    }
    // Commit reports write failures that the PDF engine passes over silently. The error text is
    // only set when a pointer was given.
    if (!file.commit()) {
        if (error)
            *error = file.errorMessage();
        return false;
    }
    return true;
}

} // namespace ReportRenderer
