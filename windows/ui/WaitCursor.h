#pragma once
// The hourglass cursor for the life of a scope (or until restored, so a message box after a
// failure shows the normal arrow).
namespace ui {
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void restore();
private:
    bool m_on = true;
};
}  // namespace ui
