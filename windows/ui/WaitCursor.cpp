/*
 * Pushes the wait cursor on construction and pops it once, by restore() or by the destructor.
 */
#include "windows/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {
WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
WaitCursor::~WaitCursor() { restore(); }
void WaitCursor::restore() {
    if (!m_on) return;
    m_on = false;
    QGuiApplication::restoreOverrideCursor();
}
}  // namespace ui
