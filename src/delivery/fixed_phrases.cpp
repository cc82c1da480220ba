/*
 * Chooses the next phrase index, wrapping from the last back to the first.
 */
#include "delivery/fixed_phrases.h"

namespace lumicue {

int nextPhraseIndex(int selected, int count) {
    if (count <= 0)
        return -1;
    if (selected < 0 || selected + 1 >= count)
        return 0;
    return selected + 1;
}

} // namespace lumicue
