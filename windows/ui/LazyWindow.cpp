// The parent of the windows built on first use.
#include "windows/ui/LazyWindow.h"

#include <QPointer>

namespace ui {
namespace {
QPointer<QWidget> g_owner;
}

void SetWindowOwner(QWidget* owner) { g_owner = owner; }

QWidget* WindowOwner() { return g_owner.data(); }

}  // namespace ui
