#pragma once
// The print preview of a prepared report: its pages one under another, painted only as they come into
// view, so that a report of a thousand pages opens as soon as one of a single page; zoomed to the page
// width at first, and printed from there on any printer the user picks.
#include "core/reports/PageModel.h"

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QSpinBox;

namespace ui {

class PagesView;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(reports::PreparedReport report, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const reports::PreparedReport& report() const { return *m_report; }
    int pageCount() const { return m_report->pageCount(); }
    // The page at the top of the view, from 1 (0 for a report without pages).
    int currentPage() const;
    void setCurrentPage(int page);
    // 1: the paper at its real size on this screen.
    double zoom() const;
    bool fitsWidth() const;
    bool fitsPage() const;
    // The pages painted since the window opened (each counted once).
    int paintedPages() const;

    void fitToWidth();
    void fitToPage();
    void zoomIn();
    void zoomOut();
    // The print dialog; on its "Печать" every page goes to the printer chosen. Answers whether it
    // printed.
    bool print();

private:
    void updatePageBox();

    std::shared_ptr<const reports::PreparedReport> m_report;
    PagesView* m_view = nullptr;
    QSpinBox* m_page = nullptr;
    QLabel* m_of = nullptr;
    QAction* m_fitWidth = nullptr;
    QAction* m_fitPage = nullptr;
};

// Shows the pages in the preview window (through ShowModal, so that a test can play the user) and
// answers its result once it is closed.
int ShowReportPreview(reports::PreparedReport report, QWidget* parent = nullptr);

}  // namespace ui
