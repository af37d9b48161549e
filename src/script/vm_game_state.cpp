// The live game record and its variable map.
#include "script/vm_game_state.h"

#include <cstring>

GameState g_game_state;

namespace {
// Game variables and the engine words after them are read as one run of words.
u8* game_word_address(int index) {
    return reinterpret_cast<u8*>(&g_game_state) + offsetof(GameState, game_vars) + 2 * static_cast<size_t>(index);
}
static_assert(offsetof(GameState, game_vars) + 2 * (kLastGameVarIndex + 1) == sizeof(GameState));
}  // namespace

s16 vm_game_word_get(int index) {
    s16 value;
    std::memcpy(&value, game_word_address(index), sizeof value);
    return value;
}

void vm_game_word_set(int index, s16 value) { std::memcpy(game_word_address(index), &value, sizeof value); }
