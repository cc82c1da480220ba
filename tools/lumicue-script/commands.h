#pragma once
#include "options.h"

// Each subcommand's usage, and its run with the parsed options; each returns the exit status.
extern const CommandSpec kShowCommand;
extern const CommandSpec kCheckCommand;
extern const CommandSpec kConvertCommand;
int runShow(const ScriptOptions& options);
int runConvert(const ScriptOptions& options);
int runCheck(const ScriptOptions& options);
