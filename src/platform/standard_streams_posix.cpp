#include "platform/standard_streams.h"

namespace lumicue::platform {

// POSIX streams carry bytes unchanged already.
void useBinaryStandardStreams() {}

} // namespace lumicue::platform
