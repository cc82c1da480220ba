#pragma once
// Runs lumicue-script the way a user runs it from a shell, for the tests of the command.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

struct ToolResult {
    int exitCode = -1; // -1: did not finish or crashed
    QByteArray out;
    QByteArray err;

    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

inline ToolResult runScriptTool(const QStringList& args, const QString& stdoutFile = {},
                                const QString& workingDirectory = {}) {
    QProcess p;
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(QStringLiteral(LUMICUE_SCRIPT_BIN), args);
    ToolResult r;
    if (!p.waitForFinished(30000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
