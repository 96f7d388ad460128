/*
 * Previews a report before printing. A PageMaker lays out pages on demand: the constructor asks
 * for the first batch, and a zero-interval timer then asks for kPagesAtOnce more per tick until
 * the report is complete. PagesView shares the same PageMaker and paints only the pages in view,
 * through a PagePainter, at the current zoom or fit. Every scroll, zoom or fit change emits
 * changed, which refreshes the toolbar's page box, page count and fit checks. Printing first lays
 * out every page, then shows the print dialog through ShowModal and paints the whole report to the
 * printer.
 */
#include "windows/ui/ReportPreview.h"
#include "core/reports/ReportPainter.h"
#include "windows/ui/Action.h"
#include "windows/ui/Messages.h"
#include "windows/ui/Modal.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <limits>
#include <set>

namespace ui {

namespace {
// kGap is in view pixels and does not scale with the zoom.
constexpr int kGap = 16;  // pixels around and between the pages
constexpr double kZoomStep = 1.25, kMinZoom = 0.1, kMaxZoom = 8;
constexpr int kPagesAtOnce = 100;  // laid out at a time afterwards (a few milliseconds), between events
}  // namespace

// The pages one under another on a grey ground. Only the pages in view are painted, each time the view
// needs them: nothing is drawn ahead.
class PagesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Fit { None, Width, Page };

    // m_painter is built from m_pages->report(), so m_pages must stay declared before m_painter.
    // Members are initialised in declaration order.
    PagesView(std::shared_ptr<reports::PageMaker> pages, QWidget* parent)
        : QAbstractScrollArea(parent), m_pages(std::move(pages)), m_painter(m_pages->report(), viewport()) {
        const double px = m_painter.pixelsPerMm();
        // The report's paper size is divided by ten and scaled by the painter's pixels per
        // millimetre. A width of 2100 gives 210 × px pixels at zoom 1.
        m_pageWidth = m_pages->report().paperWidth / 10.0 * px;
        m_pageHeight = m_pages->report().paperHeight / 10.0 * px;
        // paintEvent fills the whole viewport itself, so automatic background filling is not
        // needed.
        viewport()->setAutoFillBackground(false);
        setFocusPolicy(Qt::StrongFocus);
        verticalScrollBar()->setSingleStep(40);
        horizontalScrollBar()->setSingleStep(40);
    }

    // This count grows while the rest of the report is still being laid out.
    int pageCount() const { return m_pages->finishedPages(); }
    double zoom() const { return m_zoom; }
    Fit fit() const { return m_fit; }
    // Counts distinct pages painted since the view was made, not pages painted in total.
    int paintedPages() const { return int(m_painted.size()); }

    int currentPage() const {
        if (pageCount() == 0) return 0;
        // The page under a point a quarter of the way down the view. With a stride of 1000, a
        // scroll of 1800 and a view 800 high, the point is at 2000, which gives page 3.
        const double at = verticalScrollBar()->value() + viewport()->height() / 4.0;
        return std::clamp(int(std::floor(at / stride())) + 1, 1, pageCount());
    }

    void setCurrentPage(int page) {
        if (pageCount() == 0) return;
        page = std::clamp(page, 1, pageCount());
        // The page's top gap comes to the top of the view. Page 3 with a stride of 1000 scrolls to
        // 2000.
        verticalScrollBar()->setValue(int(std::lround((page - 1) * stride())));
    }

    void setFit(Fit f) {
        m_fit = f;
        applyFit();
    }

    void setZoom(double z) {
        // An explicit zoom ends any fit, so a later resize keeps this zoom.
        m_fit = Fit::None;
        rescale(std::clamp(z, kMinZoom, kMaxZoom));
    }

    // More pages were laid out: the scroll range grows, the place in view stays.
    void pagesAdded() { rescale(m_zoom); }

signals:
    void changed();  // the page in view, the zoom or the fit

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
        // With no pages yet only the grey ground is drawn.
        if (pageCount() == 0) return;
        const double top = verticalScrollBar()->value();
        const double w = m_pageWidth * m_zoom, h = m_pageHeight * m_zoom;
        // The first page whose rectangle can reach the view. With top 2500, a gap of 16 and a
        // stride of 1000, the loop starts at index 2.
        const int first = std::max(0, int(std::floor((top - kGap) / stride())));
        for (int i = first; i < pageCount(); ++i) {
            const QRectF page(left() - horizontalScrollBar()->value(), kGap + i * stride() - top, w, h);
            // Pages are stacked in order, so once one starts below the view every later one does
            // too.
            if (page.top() >= viewport()->height()) break;
            // The shadow is a fixed 3 pixels to the right and below, whatever the zoom.
            p.fillRect(page.translated(3, 3), palette().color(QPalette::Shadow));
            p.fillRect(page, Qt::white);
            p.save();
            p.setClipRect(page);
            p.translate(page.topLeft());
            // The painter draws each page in zoom-1 units and the scale enlarges them. The clip
            // keeps the drawing inside the white page.
            p.scale(m_zoom, m_zoom);
            m_painter.paint(p, i);
            p.restore();
            m_painted.insert(i);
        }
    }

    void resizeEvent(QResizeEvent* e) override {
        QAbstractScrollArea::resizeEvent(e);
        // A resize re-applies the fit, so "width" and "whole page" follow the window's size.
        applyFit();
    }

    // The deltas are ignored. paintEvent places every page from the scroll bars' values, so the
    // whole viewport is repainted.
    void scrollContentsBy(int, int) override {
        viewport()->update();
        emit changed();
    }

    void wheelEvent(QWheelEvent* e) override {
        if (e->modifiers() & Qt::ControlModifier) {  // Ctrl and the wheel zoom, as in other viewers
            // One wheel notch is 120. Two notches up multiply the zoom by 1.25², about 1.56.
            // Smaller touchpad deltas round to 0 steps and are ignored, though still accepted.
            const int steps = e->angleDelta().y() / 120;
            if (steps != 0) setZoom(m_zoom * std::pow(kZoomStep, steps));
            e->accept();
            return;
        }
        QAbstractScrollArea::wheelEvent(e);
    }

private:
    // One page's height plus the gap below it, both at the current zoom.
    double stride() const { return m_pageHeight * m_zoom + kGap; }
    // the pages' left edge in the content: centred while they are narrower than the view
    double left() const { return std::max(double(kGap), (viewport()->width() - m_pageWidth * m_zoom) / 2); }

    void applyFit() {
        // Zoom that makes a page fill the width minus a gap on each side. Fitting the whole page
        // takes the smaller of the width and height ratios.
        const double width = (viewport()->width() - 2.0 * kGap) / m_pageWidth;
        const double page = std::min(width, (viewport()->height() - 2.0 * kGap) / m_pageHeight);
        if (m_fit == Fit::Width) rescale(std::clamp(width, kMinZoom, kMaxZoom));
        else if (m_fit == Fit::Page) rescale(std::clamp(page, kMinZoom, kMaxZoom));
        else rescale(m_zoom);
    }

    // A new zoom that keeps the same place of the same page at the top of the view.
    void rescale(double z) {
        // The position is measured in pages, so it survives the change of stride. A scroll of 1500
        // at a stride of 1000 is 1.5 pages, which is 1875 at a stride of 1250.
        const double at = verticalScrollBar()->value() / stride();
        m_zoom = z;
        const int contentWidth = int(std::ceil(m_pageWidth * m_zoom)) + 2 * kGap;
        // Each stride holds a page and the gap below it. The extra gap is the one above the first
        // page.
        const int contentHeight = int(std::ceil(pageCount() * stride())) + kGap;
        // When the content fits inside the view the range collapses to 0 and the scroll bar has
        // nothing to move.
        horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setValue(int(std::lround(at * stride())));
        viewport()->update();
        emit changed();
    }

    std::shared_ptr<reports::PageMaker> m_pages;
    reports::PagePainter m_painter;
    double m_pageWidth = 1, m_pageHeight = 1;  // at zoom 1
    double m_zoom = 1;
    // The view starts fitted to its width.
    Fit m_fit = Fit::Width;
    std::set<int> m_painted;
};

ReportPreview::ReportPreview(reports::PreparedReport report, QWidget* parent)
    : ReportPreview(std::make_shared<reports::PageMaker>(std::move(report)), parent) {}

// An exception from the first layout leaves this constructor, because no handler is in place here.
ReportPreview::ReportPreview(std::shared_ptr<reports::PageMaker> pages, QWidget* parent)
    : QDialog(parent), m_pages(std::move(pages)) {
    m_pages->makePages(reports::kPagesShownFirst);
    setWindowTitle(QStringLiteral("Предварительный просмотр: ") + m_pages->report().title);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // A zero-interval timer fires whenever the event queue has been processed. Layout batches
    // therefore run between user events, and the window stays responsive.
    m_more = new QTimer(this);
    m_more->setInterval(0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    root->addWidget(bar);
    // The view shares the same PageMaker, so pages laid out here are visible to it at once.
    m_view = new PagesView(m_pages, this);
    root->addWidget(m_view, 1);

    QAction* printAction = bar->addAction(QStringLiteral("Печать…"), this, [this] { print(); });
    printAction->setShortcut(QKeySequence::Print);
    bar->addSeparator();
    m_fitWidth = bar->addAction(QStringLiteral("По ширине"), this, &ReportPreview::fitToWidth);
    m_fitWidth->setCheckable(true);
    m_fitPage = bar->addAction(QStringLiteral("Страница целиком"), this, &ReportPreview::fitToPage);
    m_fitPage->setCheckable(true);
    QAction* in = bar->addAction(QStringLiteral("Крупнее"), this, &ReportPreview::zoomIn);
    // Ctrl+= is also accepted, as it is the same key as + without Shift.
    in->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* out = bar->addAction(QStringLiteral("Мельче"), this, &ReportPreview::zoomOut);
    out->setShortcut(QKeySequence::ZoomOut);
    bar->addSeparator();
    QAction* first = bar->addAction(QStringLiteral("Первая"), this, [this] { setCurrentPage(1); });
    first->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    bar->addAction(QStringLiteral("Предыдущая"), this, [this] { setCurrentPage(currentPage() - 1); });
    auto* pageLabel = new QLabel(QStringLiteral(" Стр. "), this);
    bar->addWidget(pageLabel);
    m_page = new QSpinBox(this);
    m_page->setKeyboardTracking(false);  // the page changes on Enter, not on every digit typed
    m_page->setMinimumWidth(70);
    pageLabel->setBuddy(m_page);
    bar->addWidget(m_page);
    m_of = new QLabel(this);
    bar->addWidget(m_of);
    bar->addAction(QStringLiteral("Следующая"), this, [this] { setCurrentPage(currentPage() + 1); });
    QAction* last = bar->addAction(QStringLiteral("Последняя"), this, [this] {
        // All pages are laid out first so that the count is final. After a layout failure this
        // goes to the last page that was made.
        makeAllPages();
        setCurrentPage(pageCount());
    });
    last->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    bar->addSeparator();
    bar->addAction(QStringLiteral("Закрыть"), this, &QDialog::reject);

    connect(m_page, &QSpinBox::valueChanged, this, [this](int page) {
        // Only a real change scrolls, so the view's own update of the box does not set the page
        // again.
        if (page != currentPage()) setCurrentPage(page);
    });
    connect(m_view, &PagesView::changed, this, &ReportPreview::updatePageBox);
    // the pages still to come, a batch at a time whenever the window has nothing else to do
    connect(m_more, &QTimer::timeout, this, &ReportPreview::makeMorePages);
    if (!complete()) m_more->start();
    // For example, a screen area of 1920 × 1040 opens the preview at 1728 × 936.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(area.width() * 9 / 10, area.height() * 9 / 10);
    }
    // The fit is applied after the resize, so the first zoom matches the window's final width.
    fitToWidth();
    m_view->setFocus();
}

ReportPreview::~ReportPreview() = default;

bool ReportPreview::makePages(int count) {
    // After a failure no further layout is attempted, and every later call answers false.
    if (complete() || m_failed) return !m_failed;
    try {
        m_pages->makePages(count);
    } catch (const std::exception& e) {
        // the pages so far stay in view; the rest cannot be laid out, and the report is not printed
        m_failed = true;
        // Stopping the timer ends the background batches, so the error box is shown only once.
        m_more->stop();
        ShowError(&e);
        return false;
    }
    if (complete()) m_more->stop();
    // The scroll range grows to take the new pages, while the place in view stays.
    m_view->pagesAdded();
    return true;
}

// For example, with 100 pages made this asks for pages up to 200.
void ReportPreview::makeMorePages() { makePages(pageCount() + kPagesAtOnce); }

// The largest int stands for "every page". makePages lays out pages up to that number, so none are
// left over.
bool ReportPreview::makeAllPages() { return makePages(std::numeric_limits<int>::max()); }

int ReportPreview::currentPage() const { return m_view->currentPage(); }
void ReportPreview::setCurrentPage(int page) {
    // Asking for page 500 while only 100 are laid out lays out pages up to 500 first. The view
    // then clamps the request to the pages that exist.
    if (page > pageCount()) makePages(page);  // a page not yet laid out is made now
    m_view->setCurrentPage(page);
}
double ReportPreview::zoom() const { return m_view->zoom(); }
bool ReportPreview::fitsWidth() const { return m_view->fit() == PagesView::Fit::Width; }
bool ReportPreview::fitsPage() const { return m_view->fit() == PagesView::Fit::Page; }
int ReportPreview::paintedPages() const { return m_view->paintedPages(); }
void ReportPreview::fitToWidth() { m_view->setFit(PagesView::Fit::Width); }
void ReportPreview::fitToPage() { m_view->setFit(PagesView::Fit::Page); }
void ReportPreview::zoomIn() { m_view->setZoom(m_view->zoom() * kZoomStep); }
void ReportPreview::zoomOut() { m_view->setZoom(m_view->zoom() / kZoomStep); }

void ReportPreview::updatePageBox() {
    {
        // Blocking the box's signals keeps setValue from feeding back through valueChanged into
        // setCurrentPage.
        const QSignalBlocker quiet(m_page);
        // the box takes any page number while the rest is still being laid out
        m_page->setRange(pageCount() > 0 ? 1 : 0, complete() ? pageCount() : std::max(pageCount(), 999999));
        m_page->setValue(currentPage());
    }
    // A trailing ellipsis after the count shows that it may still grow.
    m_of->setText(complete() ? QStringLiteral(" из %1 ").arg(pageCount()) : QStringLiteral(" из %1… ").arg(pageCount()));
    m_fitWidth->setChecked(fitsWidth());
    m_fitPage->setChecked(fitsPage());
}

bool ReportPreview::print() {
    // A report whose layout failed is never printed, and the print dialog is not even shown.
    if (!makeAllPages()) return false;
    QPrinter printer(QPrinter::HighResolution);
    // With the full page, the printer's coordinates start at the paper's corner rather than at its
    // printable margin.
    printer.setFullPage(true);  // the page model places everything from the paper's corner
    reports::SetPageLayout(m_pages->report(), printer);
    printer.setDocName(reports::PdfDocumentName(m_pages->report()));  // the suggested PDF file keeps the whole title
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Печать: ") + m_pages->report().title);
    // every page is printed: the pages of a range would be picked by some print systems and not by others
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // Going through ShowModal lets a test answer the print dialog.
    if (ShowModal(&dialog) != QDialog::Accepted) return false;
    // A failure to paint is reported here, and the call answers false as it does for a cancelled
    // dialog.
    if (!reports::PaintReport(m_pages->report(), printer)) {
        app::ShowMessage(QStringLiteral("Отчет не напечатан: принтер не принял страницы."), QStringLiteral("Печать"),
                         app::MB_OK | app::MB_ICONERROR);
        return false;
    }
    return true;
}

int ShowReportPreview(reports::PreparedReport report, QWidget* parent) {
    // An exception from laying out the first pages propagates to this overload's caller.
    ReportPreview dialog(std::move(report), parent);
    return ShowModal(&dialog);
}

int ShowReportPreview(std::shared_ptr<reports::PageMaker> pages, QWidget* parent) {
    // Held by pointer so the dialog can be built inside the try and still be shown after it.
    std::unique_ptr<ReportPreview> dialog;
    try {
        dialog = std::make_unique<ReportPreview>(std::move(pages), parent);  // lays out the first pages
    } catch (const std::exception& e) {
        ShowError(&e);
        // A report that cannot lay out its first pages is reported as Rejected, as if the preview
        // had been closed.
        return QDialog::Rejected;
    }
    return ShowModal(dialog.get());
}

}  // namespace ui

#include "ReportPreview.moc"
