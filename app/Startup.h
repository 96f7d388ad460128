#pragma once
// Start-up pieces: the application object with the generic error box, and Qt's own texts in Russian.
#include <QApplication>
#include <QStringList>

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

}  // namespace app
