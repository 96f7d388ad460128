/*
 * Shows each message from app::ShowMessage as a QMessageBox over the active window. The low four
 * bits of the flags pick the buttons and the next four pick the icon. The pressed button comes
 * back as an IDYES, IDNO, IDCANCEL or IDOK number. Text after the detail mark goes into the box's
 * detailed text. InstallMessageBoxes installs ShowBox as the handler.
 */
#include "windows/ui/MessageBox.h"
#include "windows/ui/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {
int ShowBox(const QString& text, const QString& caption, int flags) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    // Only the first mark splits the text: "Failed\x1fdriver says X" shows "Failed" and keeps
    // "driver says X" behind the details button.
    const qsizetype detail = text.indexOf(app::kDetailMark);
    box.setText(detail < 0 ? text : text.left(detail));
    if (detail >= 0) box.setDetailedText(text.mid(detail + 1));
    // Flags 36 (0x24) give 0x20, the question icon, here, and 0x04, Yes/No, in the button switch
    // below. An unknown icon value shows no icon.
    switch (flags & 0xF0) {
    case app::MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case app::MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case app::MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case app::MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    switch (flags & 0x0F) {
    case app::MB_YESNO:
        yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        // With MB_DEFBUTTON2 Enter answers "Нет", so a stray Enter never confirms.
        box.setDefaultButton(flags & app::MB_DEFBUTTON2 ? no : yes);
        box.setEscapeButton(no);
        break;
    case app::MB_OKCANCEL:
        box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
        cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    default:
        // The single OK is also the escape button, so Esc or closing the box still ends in IDOK.
        box.setEscapeButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
        break;
    }
    box.exec();
    QAbstractButton* pressed = box.clickedButton();
    if (yes && pressed == yes) return app::IDYES;
    // A box closed without any button counts as "Нет" or "Отмена", whichever the box has.
    if (no && (pressed == no || !pressed)) return app::IDNO;
    if (cancel && (pressed == cancel || !pressed)) return app::IDCANCEL;
    return app::IDOK;
}
}  // namespace

void InstallMessageBoxes() { app::SetMessageHandler(&ShowBox); }

}  // namespace ui
