#include "commands.h"

#include <cstdio>

// Not built yet.
int runCheck(const QStringList&) {
    std::fputs("lumicue-script: 'check' is not available yet\n", stderr);
    return 2;
}
