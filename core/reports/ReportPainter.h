#pragma once
// The one painter of prepared pages: the same drawing goes to a PDF file (QPdfWriter), a printer
// and the print preview (QPrinter), or any other paged device.
#include "core/reports/PageModel.h"

#include <QPointF>
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace reports {

class TextCache;

// Paints the pages of one report one at a time, keeping its fonts and text widths from page to page:
// the preview paints the pages as they come into view, a printer all of them in a row.
class PagePainter {
public:
    // The device the texts are measured for (the one painted on, or one of the same resolution).
    PagePainter(const PreparedReport& r, QPaintDevice* device);
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;
    // The page (from 0) at the device's own resolution, the paper's top-left corner at origin; the
    // painter's transform may scale it.
    void paint(QPainter& p, int index, QPointF origin = {});
    // The paper in the device's pixels.
    double pixelsPerMm() const { return m_pxPerMm; }

private:
    const PreparedReport& m_report;
    double m_pxPerMm;
    std::unique_ptr<TextCache> m_texts;
};

// The paper of the report on a paged device: A4 in the report's orientation, no margins of the
// device's own (the page model places everything from the paper's corner). Before painting begins.
void SetPageLayout(const PreparedReport& r, QPagedPaintDevice& device);

// Paints every page, one device page each. False when the device cannot be painted on. A text wider
// than its rectangle is drawn in a smaller font rather than cut off.
bool PaintReport(const PreparedReport& r, QPagedPaintDevice& device);

// Writes the report as a PDF file (replaced whole, or left as it was when writing fails). Needs a
// QGuiApplication (the offscreen platform will do). A file that cannot be written is refused
// (db::Refused) with the reason.
void WritePdf(const PreparedReport& r, const QString& path);

// The document name a print dialog suggests the PDF file from: the title with ".pdf". The dialog drops
// what follows the last dot as an extension; without the suffix a title ending in a date
// ("… по 30.11.2026") would lose its year. A slash, which a file name cannot hold, becomes a dash.
QString PdfDocumentName(const PreparedReport& r);

}  // namespace reports
