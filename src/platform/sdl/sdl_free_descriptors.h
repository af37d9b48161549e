// How many more files this process can open now: its open-file limit less the
// descriptors it holds. The raise listener reads it before holding a client,
// so that clients never take what the game needs for its own files.
#pragma once

#include <optional>

namespace sdl {

// Nothing when it cannot be told (no /proc, no limit to read); a large number
// when the limit is unbounded.
std::optional<long> free_descriptors();

}  // namespace sdl
