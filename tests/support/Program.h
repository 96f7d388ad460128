#pragma once
// Test support: the built program run as a month-end script would run it.
#include <QString>
#include <QStringList>

namespace testsupport {

struct ProgramRun {
    int code = -1;  // -1 when it crashed or did not finish
    QString out, err;
};

// Runs the built program without any display: no platform plugin, no X server.
ProgramRun RunProgram(const QStringList& args, const QString& program = QString());

}  // namespace testsupport
