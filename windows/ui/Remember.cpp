/*
 * Keeps each window's geometry and grid column widths, and the last sheet month, in QSettings
 * under a group for the signed-in login. RememberLayout attaches a LayoutKeeper to a window. The
 * keeper restores the layout on the window's Show event and saves it on its Hide event. Every read
 * and write opens a fresh QSettings from Store, so a later SetSettingsUser or SetSettingsFile call
 * takes effect at the next show or hide.
 */
#include "windows/ui/Remember.h"
#include "windows/ui/DbGrid.h"
#include "windows/ui/GroupedGrid.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <QWidget>
#include <memory>

namespace ui {

namespace {
// Function-local statics, so the login and file name exist before first use, whatever order the
// program starts in.
QString& User() {
    static QString u;
    return u;
}
QString& File() {
    static QString f;
    return f;
}

// The settings of the user signed in, or none where nothing is kept.
std::unique_ptr<QSettings> Store() {
    std::unique_ptr<QSettings> s;
    // An explicit file wins. Otherwise the application's default settings are used, but only when
    // an organization name is set. Otherwise nothing is kept, and callers treat a null store as
    // "nothing to read or write".
    if (!File().isEmpty()) s = std::make_unique<QSettings>(File(), QSettings::IniFormat);
    else if (!QCoreApplication::organizationName().isEmpty()) s = std::make_unique<QSettings>();
    else return s;
    // a login is a role name or a person's login: letters, digits and a few signs; "/" would nest groups
    QString user = User().isEmpty() ? QStringLiteral("-") : User();
    // For example, the login "dom\ann" is kept under "user/dom_ann", and before sign-in everything
    // goes under "user/-".
    user.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    s->beginGroup(QStringLiteral("user/") + user);
    return s;
}

class LayoutKeeper : public QObject {
public:
    // The keeper is a child of the window, so it is destroyed with it.
    LayoutKeeper(QWidget* window, QString key) : QObject(window), m_window(window), m_key(std::move(key)) {}

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        // Filters only the window's own events. It answers false, so the window still handles its
        // Show and Hide as usual.
        if (obj != m_window) return false;
        if (e->type() == QEvent::Show) Restore();
        else if (e->type() == QEvent::Hide) Keep();
        return false;
    }

private:
    // the window's own grids (not the table inside a date box's calendar), in creation order
    QList<QTableView*> Grids() const {
        QList<QTableView*> grids;
        // findChildren also returns tables nested inside other widgets. Grids are numbered by
        // their place in this list, giving "columns0", "columns1" and so on. A grid added or
        // removed in front shifts the numbers of the grids after it.
        for (QTableView* v : m_window->findChildren<QTableView*>())
            if (qobject_cast<DbGrid*>(v) || qobject_cast<GroupedGrid*>(v)) grids << v;
        return grids;
    }

    void Restore() {
        auto s = Store();
        if (!s) return;
        s->beginGroup(m_key);
        const QByteArray geometry = s->value(QStringLiteral("geometry")).toByteArray();
        // Before anything is kept, the window opens at the size its code gave it.
        if (!geometry.isEmpty()) m_window->restoreGeometry(geometry);
        const QList<QTableView*> grids = Grids();
        for (int g = 0; g < grids.size(); ++g) {
            const QStringList widths = s->value(QStringLiteral("columns%1").arg(g)).toStringList();
            QHeaderView* h = grids[g]->horizontalHeader();
            // widths of another column layout (another mode of the window) are not applied
            if (widths.size() != h->count()) continue;
            // The last column is never resized, so it keeps the width the header gives it. Widths
            // of 0, kept for hidden columns, and hidden columns themselves are skipped.
            for (int c = 0; c + 1 < widths.size(); ++c) {
                const int w = widths[c].toInt();
                if (w > 0 && !h->isSectionHidden(c)) h->resizeSection(c, w);
            }
        }
    }

    void Keep() {
        auto s = Store();
        if (!s) return;
        s->beginGroup(m_key);
        s->setValue(QStringLiteral("geometry"), m_window->saveGeometry());
        const QList<QTableView*> grids = Grids();
        for (int g = 0; g < grids.size(); ++g) {
            QHeaderView* h = grids[g]->horizontalHeader();
            QStringList widths;
            // A hidden column is kept as 0, so showing it later does not restore a zero width.
            for (int c = 0; c < h->count(); ++c) widths << QString::number(h->isSectionHidden(c) ? 0 : h->sectionSize(c));
            s->setValue(QStringLiteral("columns%1").arg(g), widths);
        }
    }

    QWidget* m_window;
    QString m_key;
};
}  // namespace

void SetSettingsUser(const QString& login) { User() = login; }
void SetSettingsFile(const QString& path) { File() = path; }

void RememberLayout(QWidget* window, const QString& key) {
    // Only a direct child keeper counts. A second call, even with another key, leaves the first
    // keeper and its key in place.
    if (window->findChild<LayoutKeeper*>(QString(), Qt::FindDirectChildrenOnly)) return;
    window->installEventFilter(new LayoutKeeper(window, key));
}

void Resizable(QDialog* window, int width, int height) {
    // For example, 900 × 600 opens at that size and cannot shrink below 600 × 400. The maximum is
    // reset in case the window had a fixed size.
    window->setMinimumSize(width * 2 / 3, height * 2 / 3);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(width, height);
    window->setSizeGripEnabled(true);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
}

timesheets::SheetMonth LastMonth(const timesheets::SheetMonth& fallback) {
    auto s = Store();
    if (!s) return fallback;
    // A value never stored reads back as the fallback's own month or year.
    const timesheets::SheetMonth m{s->value(QStringLiteral("month"), fallback.month).toInt(),
                                   s->value(QStringLiteral("year"), fallback.year).toInt()};
    // A stored pair that does not form a valid month is ignored as a whole.
    return m.isValid() ? m : fallback;
}

void KeepMonth(const timesheets::SheetMonth& m) {
    auto s = Store();
    // An invalid month is never written, so LastMonth cannot read one back from here.
    if (!s || !m.isValid()) return;
    s->setValue(QStringLiteral("month"), m.month);
    s->setValue(QStringLiteral("year"), m.year);
}

}  // namespace ui
