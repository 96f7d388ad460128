/*
 * Installs a modal handler for the object's lifetime that shows each dialog, runs one script on
 * it, and returns the result the dialog ends with.
 */
#include "Windows.h"

namespace testsupport {

Windows::Windows() { m_prev = ui::SetModalHandler([this](QDialog* d) { return run(d); }); }

Windows::Windows(Script any) : Windows() { script = std::move(any); }

Windows::~Windows() { ui::SetModalHandler(std::move(m_prev)); }

Windows& Windows::then(Script step) {
    m_steps.push_back(std::move(step));
    return *this;
}

int Windows::run(QDialog* d) {
    shown << d;
    // Preset to Rejected, so a script that closes nothing answers as Esc would.
    d->setResult(QDialog::Rejected);
    d->show();
    if (!m_steps.empty()) {
        Script step = std::move(m_steps.front());
        m_steps.pop_front();
        step(d);
    } else if (auto it = scripts.find(QString::fromLatin1(d->metaObject()->className())); it != scripts.end()) {
        const auto forClass = it->second;  // a copy: the script may set the scripts anew
        forClass();
    } else if (script) {
        const Script any = script;
        any(d);
    }
    // A window the script left open is hidden before its result is returned.
    if (d->isVisible()) d->hide();
    return d->result();
}

}  // namespace testsupport
