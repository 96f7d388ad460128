#pragma once
// Start-up pieces: the application object with the generic error box, and the connection.
#include <QApplication>
#include <QStringList>

// the data module and its connection (ConnectDataModule)
#include "windows/app/Unit6.h"

namespace app {

// Errors that no handler catches while the event loop runs are shown in one error box,
// and the loop goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Qt's own texts (standard buttons, file and colour dialogs, the print preview, edit menus) in
// Russian from the distribution's translations, whatever the desktop's language. Answers whether
// the translations were found.
bool InstallQtTranslations(QCoreApplication& app);

// The generic error box (ui::ShowError) for an error no handler caught; null: one of unknown kind.
void ShowUnhandled(const std::exception* e);

}  // namespace app
