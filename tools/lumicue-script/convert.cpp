#include "commands.h"

#include <cstdio>

// Not built yet.
int runConvert(const QStringList&) {
    std::fputs("lumicue-script: 'convert' is not available yet\n", stderr);
    return 2;
}
