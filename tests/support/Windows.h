#pragma once
// Test support: plays the user's part in every window shown modally.
#include "windows/ui/Modal.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <map>

namespace testsupport {

// Each window shown modally is shown for real, its script runs, and the window answers with the result
// the script left it with (Rejected, as with Esc, when the script closed nothing). The script is the
// next step given with then(), else the one of the window's class, else the catch-all.
class Windows {
public:
    using Script = std::function<void(QDialog*)>;
    Windows();
    explicit Windows(Script any);
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    Windows& then(Script step);
    bool allPlayed() const { return m_steps.empty(); }

    std::map<QString, std::function<void()>> scripts;  // by class name: "TForm5"
    Script script;                                     // any other window
    QList<QDialog*> shown;                             // every window shown, in order

private:
    int run(QDialog* d);
    std::deque<Script> m_steps;
    ui::ModalHandler m_prev;
};

}  // namespace testsupport
