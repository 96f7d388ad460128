/*
 * Finds or creates a window's single status label by its object name among its direct children,
 * then writes the current time and the text into it.
 */
#include "windows/ui/StatusLine.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QTime>
#include <QWidget>

namespace ui {

namespace {
const QString kName = QStringLiteral("statusLine");
}

QLabel* StatusLineOf(const QWidget* window) {
    return window ? window->findChild<QLabel*>(kName, Qt::FindDirectChildrenOnly) : nullptr;
}

void ShowStatus(QWidget* window, const QString& text) {
    if (!window) return;
    QLabel* line = StatusLineOf(window);
    if (!line) {
        line = new QLabel(window);
        line->setObjectName(kName);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // In a box layout the line goes last; in a grid it takes a new row spanning every column
        // (-1 column span).
        if (auto* box = qobject_cast<QBoxLayout*>(window->layout())) box->addWidget(line);
        else if (auto* grid = qobject_cast<QGridLayout*>(window->layout())) grid->addWidget(line, grid->rowCount(), 0, 1, -1);
        else {
            // Without a known layout it is placed by hand, 6 pixels from each side and 20 from the
            // bottom edge.
            line->setGeometry(6, window->height() - 20, window->width() - 12, 18);
            line->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        }
        line->show();
    }
    // the time tells one status from the same status a minute ago
    line->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") + text);
}

}  // namespace ui
