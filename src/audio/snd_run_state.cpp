// Sound and movies' per-run state put back to a first start's values.
#include "audio/snd_run_state.h"

#include "audio/snd_fades.h"

namespace {
// The names of the per-run state this subsystem's reset puts back, handed out with its reset in
// snd_run_state.
constexpr const char* kResetNames[] = {
    "g_ogg_streams", "g_sound_mailbox", "g_sound_running", "g_sound_thread", "g_dsound",
    "g_primary_buffer", "g_silence_buffer", "g_sound_files", "g_bgm_fade", "g_se1_fade",
    "g_se0_fade", "g_movie_state", "g_movie", "g_movie_name",
};
// State kept across runs, each name paired with the reason it needs no reset.
constexpr ProcessStateEntry kProcessNames[] = {
    {"g_movie_mutex", "a lock: it holds nothing between its uses"},
};
}  // namespace

// Channels first, then the three fades, then the movie player; each helper resets the state kept
// in its own file.
void snd_reset_run_state() {
    snd_reset_channels_state();
    reset_to_first_start(g_bgm_fade);
    reset_to_first_start(g_se1_fade);
    reset_to_first_start(g_se0_fade);
    mov_reset_player_state();
}

SubsystemState snd_run_state() { return {"snd", snd_reset_run_state, kResetNames, kProcessNames}; }
