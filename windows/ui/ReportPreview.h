#pragma once
// The print preview of a prepared report: its pages at the page width, printed from there on any
// printer the user picks.
#include "core/reports/PageModel.h"

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace ui {

// Shows the pages in a print-preview window (through ShowModal, so that a test can play the user),
// zoomed to the page width, and answers its result once it is closed.
int ShowReportPreview(const reports::PreparedReport& report, QWidget* parent = nullptr);

// The preview window of the report over the printer, not yet shown: the printer's paper is the report's
// A4 and orientation, and painting the preview or printing draws the prepared pages.
QPrintPreviewDialog* NewReportPreview(const reports::PreparedReport& report, QPrinter& printer, QWidget* parent);

}  // namespace ui
