// Movie playback through the platform's movie player. Both movie modes of the
// configuration (the video window and the filter graph) play through the one
// player; any other mode plays nothing.
#include "audio/mov_player.h"

#include <cstring>
#include <mutex>

#include "app/app_frame.h"
#include "app/app_system_file.h"
#include "audio/snd_channels.h"
#include "input/inp_keys.h"
#include "plat_file.h"
#include "plat_log.h"
#include "plat_movie.h"
#include "plat_window.h"
#include "audio/snd_run_state.h"

std::atomic<s32> g_movie_state{MOVIE_IDLE};

namespace {

constexpr const char* kMovieFile = "MOV00001.MPG";
constexpr int kMovieNameMax = 260;

// Per movie: from mov_start to mov_stop. The window thread's repaint reads the
// player, so it is opened and closed under g_movie_mutex.
std::mutex g_movie_mutex;
PlatMovie* g_movie = nullptr;
char g_movie_name[kMovieNameMax + 1];

bool plays_movies(s32 mode) { return mode == 0 || mode == 1; }

// Ends the movie also when the frame step ends the game thread.
struct StopAtScopeEnd {
    ~StopAtScopeEnd() { mov_stop(); }
};

}  // namespace

int mov_start(const char* file_name) {
    std::strncpy(g_movie_name, file_name, kMovieNameMax);
    g_movie_name[kMovieNameMax] = 0;
    g_movie_state = MOVIE_OPENING;
    if (!plays_movies(g_config_record.movie_mode)) return 0;
    PlatMovie* movie = plat_movie_open(plat_resolve_path(g_movie_name).c_str());
    if (movie == nullptr) {
        // A missing movie is skipped quietly; one that is there but unreadable is said.
        if (plat_file_exists(g_movie_name))
            plat_printf("%s cannot be played: a container or codec the player cannot read; skipped\n", g_movie_name);
        return 0;
    }
    // The movie's sound plays at the music level, and not at all with the music off.
    bool with_sound = snd_available() && g_system_record.bgm_on != 0;
    if (!plat_movie_start(movie, snd_level_to_volume(g_system_record.bgm_volume), with_sound)) {
        plat_movie_close(movie);
        return 0;
    }
    {
        std::lock_guard<std::mutex> hold(g_movie_mutex);
        g_movie = movie;
    }
    g_movie_state = MOVIE_PLAYING;
    return 1;
}

// A movie that could not be opened or started has ended at once, so the
// screen is not left black waiting for a key; so has one the player broke off.
int mov_poll_finished() {
    if (g_movie == nullptr) return 1;
    return plat_movie_poll(g_movie) != PlatMovieEvent::none ? 1 : 0;
}

void mov_stop() {
    g_movie_state = MOVIE_STOPPING;
    PlatMovie* movie = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_movie_mutex);
        movie = g_movie;
        g_movie = nullptr;
    }
    plat_movie_close(movie);
    g_movie_state = MOVIE_IDLE;
}

void mov_play_movie(int) {
    StopAtScopeEnd stop;
    mov_start(kMovieFile);
    plat_post_message(PLAT_WM_PAINT, 0, 0);
    for (;;) {
        if (mov_poll_finished() != 0) break;
        app_frame_step();
        if ((g_input_pressed & (INP_ENTER | INP_HOME)) != 0) break;
    }
}

int mov_get_state() { return g_movie_state.load(); }

void mov_on_paint() {
    if (g_movie_state.load() != MOVIE_PLAYING) return;
    std::lock_guard<std::mutex> hold(g_movie_mutex);
    plat_movie_repaint(g_movie);
}

void mov_reset_player_state() {
    mov_stop();
    reset_to_first_start(g_movie_name);
}
