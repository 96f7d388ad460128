// The program's entry: the data module, the connection, then the windows.
#include "app/Startup.h"
#include "app/Unit6.h"
#include "ui/MessageBox.h"

#include <QLocale>

int main(int argc, char** argv) {
    app::Application a(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tabel"));
    ui::InstallMessageBoxes();
    QStringList args = QApplication::arguments();
    args.removeFirst();

    TDataModule6 dm;
    if (!app::ConnectDataModule(dm, args)) return 1;
    return 0;
}
