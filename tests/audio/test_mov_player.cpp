// Movie playback on the headless backend: a generated MPEG-1 + MP2 file plays
// to its end on the virtual clock with its frames and its sound, Enter, a
// click and Home break it off, and a missing or damaged file ends at once.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/app_frame.h"
#include "app/app_main.h"
#include "app/app_system_file.h"
#include "audio/mov_player.h"
#include "audio/snd_channels.h"
#include "plat_file.h"
#include "plat_movie.h"
#include "sound_test_support.h"
#include "support/temp_folder.h"
#include "vt_movie.h"

namespace fs = std::filesystem;

namespace {

// Holds what one call of mov_play_movie measured: frame_steps and presented are differences in the
// headless counters taken around the call, virtual_ms is elapsed time on the virtual clock, and
// sound is the whole headless capture read after the playing thread has joined.
struct Playback {
    u32 frame_steps = 0;
    u32 presented = 0;
    u32 virtual_ms = 0;
    std::vector<s16> sound;
};

class Movie : public testing::Test {
protected:
    // Encodes the fixture movie once for the whole suite and keeps its bytes on the heap, so each
    // test can write a fresh copy into its own folder without encoding again.
    static void SetUpTestSuite() {
        movie_bytes_ = new std::vector<u8>;
        const std::string path = fresh_temp_file("vt_movie_fixture", ".mpg").string();
        std::string error;
        vt_tools::MovieOptions movie_options;  // 640x480, 25 fps, 75 frames, a 440 Hz tone
        ASSERT_TRUE(vt_tools::encode_movie(path, movie_options, error)) << error;
        ASSERT_TRUE(plat_read_all(path, *movie_bytes_));
    }
    static void TearDownTestSuite() {
        delete movie_bytes_;
        movie_bytes_ = nullptr;
    }
    // Each test gets its own folder, so a case that removes, damages or replaces MOV00001.MPG
    // leaves the others alone; movie mode 1 with music on at level 127 is the baseline the cases
    // change.
    void SetUp() override {
        folder_ = fresh_temp_folder("vt_movie");
        write_movie(*movie_bytes_);
        plat_set_game_folder(folder_.string());
        g_config_record.movie_mode = 1;
        g_system_record = SystemRecord{};
        g_system_record.bgm_volume = 127;
        g_system_record.bgm_on = 1;
    }
    void TearDown() override {
        plat_set_game_folder("");
    }
    void write_movie(const std::vector<u8>& bytes) {
        ASSERT_TRUE(plat_write_all((folder_ / "MOV00001.MPG").string(), bytes.data(), bytes.size()));
    }
    // Plays the movie as the movie command does, on a clock thread with sound.
    static Playback play(const std::string& journal = "") {
        HeadlessConfig config;
        std::string error;
        EXPECT_TRUE(headless_parse_journal(journal, config.events, error)) << error;
        headless_configure(config);
        Playback result;
        g_app_active = 1;
        g_quit_requested = 0;
        // result is captured by reference, and the join below comes before result is returned.
        PlatThread* thread = plat_thread_start([&result] {
            plat_set_clock_thread();
            EXPECT_EQ(snd_startup(), 0);
            u32 start_ms = plat_time_ms();
            u32 start_steps = headless_frame_count();
            u32 start_presented = headless_window_info().frames_presented;
            mov_play_movie(3);  // the number does not matter
            result.virtual_ms = plat_time_ms() - start_ms;
            result.frame_steps = headless_frame_count() - start_steps;
            result.presented = headless_window_info().frames_presented - start_presented;
            snd_shutdown();
        });
        plat_thread_join(thread);
        result.sound = headless_sound_capture();
        return result;
    }
    // Shared by every test in the suite; it is allocated in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static std::vector<u8>* movie_bytes_;
    fs::path folder_;
};
std::vector<u8>* Movie::movie_bytes_ = nullptr;

TEST_F(Movie, PlaysToItsEndWithEveryFrameAndItsSound) {
    Playback p = play();
    EXPECT_NEAR(static_cast<int>(p.presented), 75, 1);  // 25 fps x 3 s
    // 3000 ms is 75 frames at 40 ms each, and the 120 ms margin allows three frames either way.
    EXPECT_NEAR(static_cast<double>(p.virtual_ms), 3000.0, 120.0);
    EXPECT_EQ(g_movie_state.load(), MOVIE_IDLE);
    // The tone is heard in the middle of the movie (440 Hz at amplitude 8,000: RMS about 5,660).
    ASSERT_GT(p.sound.size(), static_cast<size_t>(44100 * 2 * 2));
    EXPECT_GT(rms(p.sound, 44100 / 2, 44100 * 2, 0), 4000.0);
    EXPECT_GT(rms(p.sound, 44100 / 2, 44100 * 2, 1), 4000.0);
}

// Both runs start from the same headless configuration, so their captures must match sample for
// sample; mismatch gives the first index where they part.
TEST_F(Movie, TheSameRunGivesTheSameSound) {
    Playback a = play();
    Playback b = play();
    EXPECT_EQ(a.presented, b.presented);
    EXPECT_EQ(a.virtual_ms, b.virtual_ms);
    ASSERT_EQ(a.sound.size(), b.sound.size());
    auto differ = std::mismatch(a.sound.begin(), a.sound.end(), b.sound.begin());
    EXPECT_TRUE(differ.first == a.sound.end()) << "the captures part at sample " << (differ.first - a.sound.begin());
}

TEST_F(Movie, MusicOffPlaysTheMovieSilent) {
    g_system_record.bgm_on = 0;
    Playback p = play();
    EXPECT_NEAR(static_cast<int>(p.presented), 75, 1);
    // The frame count is unchanged, and the rms of channel 0 over the first half of the capture is
    // below 1.0, so the picture plays while the sound is silent.
    EXPECT_LT(rms(p.sound, 0, p.sound.size() / 2, 0), 1.0);
}

TEST_F(Movie, EnterClickAndHomeEndItInTheirFrame) {
    struct Case {
        const char* journal;
    } cases[] = {{"20 key down RETURN\n"}, {"20 press left\n"}, {"20 key down HOME\n"}};
    for (const Case& c : cases) {
        Playback p = play(c.journal);
        // Each event is queued for frame 20 and the count is exactly 20, so playback stops in that
        // same frame and does not run one frame longer.
        EXPECT_EQ(p.frame_steps, 20u) << c.journal;
        EXPECT_EQ(g_movie_state.load(), MOVIE_IDLE) << c.journal;
    }
    // A press that is let go before the movie's frames counts no more.
    Playback released = play("20 key down LCONTROL\n21 key up LCONTROL\n");
    // The press at frame 20 and the release at frame 21 must not stop the movie, so all 75 frames
    // (plus or minus 1) are still shown.
    EXPECT_NEAR(static_cast<int>(released.presented), 75, 1);
}

TEST_F(Movie, AnUnplayableMovieEndsAtOnce) {
    struct Case {
        const char* name;
        std::vector<u8> bytes;  // empty: no file
        s32 movie_mode;
        const char* line;       // what is said: only a movie that is there but cannot be read
    } cases[] = {
        {"missing", {}, 1, ""},
        {"damaged", std::vector<u8>(4096, 0x5A), 1,
         "MOV00001.MPG cannot be played: a container or codec the player cannot read; skipped\n"},
        {"no movie mode", *movie_bytes_, 2, ""},
    };
    for (const Case& c : cases) {
        // Removing the file at the start of every case keeps the previous case's file from
        // lingering; for the missing case nothing is written afterwards.
        fs::remove(folder_ / "MOV00001.MPG");
        if (!c.bytes.empty()) write_movie(c.bytes);
        g_config_record.movie_mode = c.movie_mode;
        // Standard output is captured around the whole run, so the damaged case must print exactly
        // its one line and the other cases must print nothing.
        testing::internal::CaptureStdout();
        Playback p = play();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.name;
        EXPECT_EQ(p.frame_steps, 0u) << c.name;
        EXPECT_EQ(p.presented, 0u) << c.name;
        EXPECT_EQ(g_movie_state.load(), MOVIE_IDLE) << c.name;
    }
}

TEST_F(Movie, ATruncatedMovieEndsWithWhatItHolds) {
    // Cutting the file at half its size is expected to give between 10 and 70 presented frames,
    // which is neither the full 75 nor an instant end.
    std::vector<u8> half(movie_bytes_->begin(), movie_bytes_->begin() + static_cast<long>(movie_bytes_->size() / 2));
    write_movie(half);
    Playback p = play();
    EXPECT_GT(p.presented, 10u);
    EXPECT_LT(p.presented, 70u);
    EXPECT_EQ(g_movie_state.load(), MOVIE_IDLE);
}

// Calls the state functions directly on the test thread. A missing file leaves the state at
// MOVIE_OPENING, mov_poll_finished then answers 1, and only mov_stop brings it back to MOVIE_IDLE.
TEST_F(Movie, StatesFromOpeningThroughPlayingToIdle) {
    headless_configure(HeadlessConfig{});
    EXPECT_EQ(mov_get_state(), MOVIE_IDLE);
    EXPECT_EQ(mov_start("MOV00001.MPG"), 1);
    EXPECT_EQ(mov_get_state(), MOVIE_PLAYING);
    EXPECT_EQ(mov_poll_finished(), 0);
    mov_stop();
    EXPECT_EQ(mov_get_state(), MOVIE_IDLE);
    EXPECT_EQ(mov_start("NOSUCH.MPG"), 0);
    EXPECT_EQ(mov_get_state(), MOVIE_OPENING);
    EXPECT_EQ(mov_poll_finished(), 1);
    mov_stop();
    EXPECT_EQ(mov_get_state(), MOVIE_IDLE);
}

// The first frame shown is the movie's first picture, scaled to the whole frame.
TEST_F(Movie, GoldenFirstFrame) {
    headless_configure(HeadlessConfig{});
    ASSERT_EQ(mov_start("MOV00001.MPG"), 1);
    u32 presented = headless_window_info().frames_presented;
    EXPECT_EQ(mov_poll_finished(), 0);
    // The first poll presents exactly one frame, and that frame is the one compared below.
    EXPECT_EQ(headless_window_info().frames_presented, presented + 1);
    std::vector<u32> frame = headless_last_frame();
    mov_stop();
    ASSERT_EQ(frame.size(), 640u * 480u);
    vt_tools::MovieOptions movie_options;
    double error = 0;
    int worst = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            u32 want = vt_tools::movie_pattern_rgb(movie_options, 0, x, y), got = frame[y * 640 + x];
            // Shifts 16, 8 and 0 take the red, green and blue bytes, so error sums 640 x 480 x 3
            // byte differences; the average must stay under 3 and no single byte may be off by 80
            // or more.
            for (int shift : {16, 8, 0}) {
                int d = std::abs(static_cast<int>(want >> shift & 0xFF) - static_cast<int>(got >> shift & 0xFF));
                error += d;
                worst = std::max(worst, d);
            }
        }
    EXPECT_LT(error / (640.0 * 480 * 3), 3.0);  // lossy coding: small on average
    EXPECT_LT(worst, 80);
    // Checks that the alpha byte of pixel (60, 240) is fully opaque.
    EXPECT_EQ(frame[240 * 640 + 60] & 0xFF000000u, 0xFF000000u);
}

// A film whose frames the caller paints (the demo's fireworks are made so)
// shows the painted picture: here a warm left half and a night-blue right half.
TEST_F(Movie, FirstFrameOfAPaintedFilmIsThePaintedPicture) {
    vt_tools::MovieOptions film;
    film.frames = 5;
    film.audio = false;
    // The colour depends only on the column: columns 0 to 319 are warm and columns 320 to 639 are
    // blue.
    auto painted = [](int x) { return x < 320 ? 0xF0A040u : 0x203070u; };
    film.paint = [&](int, std::vector<unsigned>& rgb) {
        // i % 640 is the column of sample i, which holds only for rows 640 pixels wide.
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = painted(static_cast<int>(i % 640));
    };
    const std::string path = (folder_ / "painted.mpg").string();
    std::string error;
    ASSERT_TRUE(vt_tools::encode_movie(path, film, error)) << error;
    std::vector<u8> bytes;
    ASSERT_TRUE(plat_read_all(path, bytes));
    write_movie(bytes);
    headless_configure(HeadlessConfig{});
    ASSERT_EQ(mov_start("MOV00001.MPG"), 1);
    EXPECT_EQ(mov_poll_finished(), 0);
    std::vector<u32> frame = headless_last_frame();
    mov_stop();
    ASSERT_EQ(frame.size(), 640u * 480u);
    double error_sum = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            for (int shift : {16, 8, 0})
                error_sum += std::abs(static_cast<int>(painted(x) >> shift & 0xFF) - static_cast<int>(frame[y * 640 + x] >> shift & 0xFF));
    EXPECT_LT(error_sum / (640.0 * 480 * 3), 3.0);  // lossy coding: small on average
}

TEST_F(Movie, DecodesTheWholeFile) {
    PlatMovieStats stats;
    // Decodes the fixture in full with no playback and no clock, checking the container against
    // the encoder's settings.
    ASSERT_TRUE(plat_movie_decode_all((folder_ / "MOV00001.MPG").string().c_str(), &stats));
    EXPECT_EQ(stats.frames_decoded, 75u);
    EXPECT_DOUBLE_EQ(stats.fps, 25.0);
    // 3 s at 44,100 Hz gives 132,300 audio frames, and 4,410 (a tenth of a second) is allowed
    // either way.
    EXPECT_NEAR(static_cast<double>(stats.audio_frames), 3.0 * 44100, 44100 * 0.1);
}

}  // namespace
