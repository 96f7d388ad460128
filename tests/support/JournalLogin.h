#pragma once
// Test support: the journal window as a user reaches it, through the login window.
#include "Windows.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <memory>

class TForm1;

namespace testsupport {

// The journal after a login with the word, on the date and shift view (1..4) given; inJournal runs in
// the journal once it is shown.
std::unique_ptr<TForm1> OpenJournal(Windows& w, const QStringList& args, const QString& word, const QDate& date, int view,
                                    const std::function<void(TForm1*)>& inJournal);

}  // namespace testsupport
