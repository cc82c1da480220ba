#pragma once
#include <QStringList>

// Each subcommand gets its own arguments (without the subcommand name) and returns the exit status.
int runShow(const QStringList& args);
int runConvert(const QStringList& args);
int runCheck(const QStringList& args);
