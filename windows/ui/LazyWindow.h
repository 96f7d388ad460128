#pragma once
// A window built when it is first used. The program reaches its windows through global pointers
// (Form11->OpenFor(…)); each of these builds its window on the first such use, as a child of the
// journal, so that start-up builds only the journal and the login window.
#include <QWidget>

namespace ui {

// The parent of the windows built on first use (the journal); none while there is no journal.
void SetWindowOwner(QWidget* owner);
QWidget* WindowOwner();

template <class T>
class LazyWindow {
public:
    // The window's constructor registers itself; its destructor clears the pointer.
    LazyWindow& operator=(T* w) {
        m_w = w;
        return *this;
    }
    T* operator->() { return get(); }
    operator T*() { return get(); }
    // Whether the window has been built (does not build it).
    explicit operator bool() const { return m_w != nullptr; }
    friend bool operator==(const LazyWindow& a, T* b) { return a.m_w == b; }
    T* get() {
        if (!m_w) m_w = new T(WindowOwner());
        return m_w;
    }

private:
    T* m_w = nullptr;
};

}  // namespace ui
