#include "commands.h"

#include <cstdio>

// Not built yet.
int runShow(const QStringList&) {
    std::fputs("lumicue-script: 'show' is not available yet\n", stderr);
    return 2;
}
