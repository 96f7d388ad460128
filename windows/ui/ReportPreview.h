#pragma once
// The print preview of a report: its pages one under another, painted only as they come into view; a
// report still to be laid out shows its first pages at once and gets the rest while the user reads
// them, so that a report of a thousand pages opens as soon as one of a single page. Zoomed to the page
// width at first, and printed from there on any printer the user picks.
#include "core/reports/Band.h"
#include "core/reports/PageModel.h"

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QSpinBox;
class QTimer;

namespace ui {

class PagesView;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(reports::PreparedReport report, QWidget* parent = nullptr);
    // The first pages are laid out before the window shows, the rest a batch at a time while it is open.
    explicit ReportPreview(std::shared_ptr<reports::PageMaker> pages, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // The pages so far (past pageCount(), a page in the making).
    const reports::PreparedReport& report() const { return m_pages->report(); }
    // The pages laid out so far; every page once complete().
    int pageCount() const { return m_pages->finishedPages(); }
    bool complete() const { return m_pages->done(); }
    // Lays out every page still to come now; false when that failed (the error has been shown).
    bool makeAllPages();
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
    bool makePages(int count);
    void makeMorePages();

    std::shared_ptr<reports::PageMaker> m_pages;
    PagesView* m_view = nullptr;
    QTimer* m_more = nullptr;
    bool m_failed = false;
    QSpinBox* m_page = nullptr;
    QLabel* m_of = nullptr;
    QAction* m_fitWidth = nullptr;
    QAction* m_fitPage = nullptr;
};

// Shows the pages in the preview window (through ShowModal, so that a test can play the user) and
// answers its result once it is closed.
int ShowReportPreview(reports::PreparedReport report, QWidget* parent = nullptr);
int ShowReportPreview(std::shared_ptr<reports::PageMaker> pages, QWidget* parent = nullptr);

}  // namespace ui
