/*
 * Key presses to the box pass through a filter owned by the box, so the filter is deleted with it.
 * Up and Down step the dataset that the getter returns and are always consumed, even with no
 * usable dataset. With lockCaret, the caret and editing keys are consumed too. Every other key
 * reaches the box unchanged.
 */
#include "windows/ui/SearchKeys.h"
#include "db/Dataset.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

namespace {
class SearchKeyFilter : public QObject {
public:
    SearchKeyFilter(QLineEdit* box, std::function<db::Dataset*()> dataset, bool lockCaret)
        : QObject(box), m_dataset(std::move(dataset)), m_lockCaret(lockCaret) {}

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(obj, e);
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // The getter is asked again on each press, so it can answer a different dataset each
            // time; an empty function gives nullptr.
            db::Dataset* ds = m_dataset ? m_dataset() : nullptr;
            if (ds && ds->isOpen() && !ds->isEmpty()) {
                if (key == Qt::Key_Up) ds->prior();
                else ds->next();
            }
            // Consumed whether or not a row moved, so the box never sees Up or Down.
            return true;
        }
        if (!m_lockCaret) return false;
        switch (key) {
        case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End:
        case Qt::Key_Delete: case Qt::Key_Insert: case Qt::Key_PageUp: case Qt::Key_PageDown:
            return true;
        default:
            return false;
        }
    }

private:
    std::function<db::Dataset*()> m_dataset;
    bool m_lockCaret;
};
}  // namespace

void InstallSearchKeys(QLineEdit* box, std::function<db::Dataset*()> dataset, bool lockCaret) {
    box->installEventFilter(new SearchKeyFilter(box, std::move(dataset), lockCaret));
}

}  // namespace ui
