#pragma once
// The walk through the phrases of one heading that "次へ" makes after each send.

namespace lumicue {

// The entry to select after a send from the selected one: the next, or the first after the
// last (also when nothing is selected); -1 when there are no entries.
int nextPhraseIndex(int selected, int count);

} // namespace lumicue
