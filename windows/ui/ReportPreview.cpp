#include "windows/ui/ReportPreview.h"
#include "core/reports/ReportPainter.h"
#include "windows/ui/Modal.h"

#include <QAction>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>

namespace ui {

QPrintPreviewDialog* NewReportPreview(const reports::PreparedReport& report, QPrinter& printer, QWidget* parent) {
    printer.setFullPage(true);  // the page model places everything from the paper's corner
    reports::SetPageLayout(report, printer);
    printer.setDocName(reports::PdfDocumentName(report));  // the suggested PDF file keeps the whole title
    auto* dialog = new QPrintPreviewDialog(&printer, parent);
    dialog->setWindowTitle(QStringLiteral("Предварительный просмотр: ") + report.title);
    // the pages are copied, so the window does not depend on the caller's object living on
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [pages = report](QPrinter* p) { reports::PaintReport(pages, *p); });
    // zoomed to the page width, with the window's own "fit width" button shown pressed
    if (auto* fit = dialog->findChild<QAction*>(QStringLiteral("fitWidthAction"))) fit->trigger();
    if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) preview->fitToWidth();
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        dialog->resize(area.width() * 9 / 10, area.height() * 9 / 10);
    }
    return dialog;
}

int ShowReportPreview(const reports::PreparedReport& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog* dialog = NewReportPreview(report, printer, parent);
    const int result = ShowModal(dialog);
    delete dialog;
    return result;
}

}  // namespace ui
