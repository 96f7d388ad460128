// The program's entry: the journal window creates the data module, the connection and the login window.
#include "app/Startup.h"
#include "app/Unit23.h"
#include "journal/Unit1.h"
#include "ui/MessageBox.h"

int main(int argc, char** argv) {
    app::Application a(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tabel"));
    ui::InstallMessageBoxes();
    QStringList args = QApplication::arguments();
    args.removeFirst();

    TForm1 journal(args);
    if (!journal.connected()) return 1;  // the message has been shown; no other window appears
    Form23->show();
    return a.exec();
}
