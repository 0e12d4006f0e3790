#pragma once

#include <QString>

#include "base/Report.h"

class QTextDocument;
class QPagedPaintDevice;

// Lays a report out as a rich-text document on A4 portrait, margins of
// 6.35 mm, page number and page count in the heading of every page.
namespace ReportRenderer {

QString toHtml(const Report &report);
// Paints the report on a paged device (a printer or a PDF writer).
void paint(const Report &report, QPagedPaintDevice &device);
bool writePdf(const Report &report, const QString &path, QString *error);

} // namespace ReportRenderer
