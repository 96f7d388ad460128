#pragma once
// What the user is told about a failed action: a Russian sentence that says what happened and what
// to do, and the server's own text below it as the detail.
#include <QString>
#include <exception>

namespace db {

struct ErrorText {
    QString message;  // Russian, for the user
    QString detail;   // the server's or the driver's words, empty when there are none
    // Both as one text for a message box.
    QString full() const;
};

ErrorText DescribeError(const std::exception& e);

}  // namespace db
