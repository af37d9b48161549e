// Test support for the game's screens: a content folder with the pictures and
// music the screens load (made once per process by the tools' encoders), the
// headless device, and screen code run on a clock thread fed by a journal.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_frame.h"
#include "app/app_main.h"
#include "app/app_system_file.h"
#include "gfx/gfx_device.h"
#include "gfx/gfx_pictures.h"
#include "gfx/gfx_sprites.h"
#include "input/inp_keys.h"
#include "plat_file.h"
#include "plat_thread.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "support/temp_folder.h"
#include "testing/plat_headless.h"
#include "testing/plat_headless_device.h"
#include "vt_ogg.h"
#include "vt_picture.h"

namespace vt_screens {

// A picture whose colours tell its number and position apart.
inline vt_tools::RgbaImage pattern_image(int width, int height, int seed) {
    vt_tools::RgbaImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            u8* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<u8>(x / 8 * 9 + seed * 37);
            p[1] = static_cast<u8>(y / 8 * 7 + seed * 71);
            p[2] = static_cast<u8>(seed * 53 + (x / 32 + y / 32) % 2 * 90);
            p[3] = 255;
        }
    }
    return image;
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<u8>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void write_picture(const std::filesystem::path& folder, int number, int width, int height) {
    char name[32];
    std::snprintf(name, sizeof name, "VIS%05d.TM2", number);
    write_bytes(folder / "data" / "VIS" / name, vt_tools::encode_tx(pattern_image(width, height, number % 97), 4));
}

inline void write_bgm(const std::filesystem::path& folder, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "BGM%05d.OGG", number);
    write_bytes(folder / "data" / "BGM" / name, vt_ogg_encode(vt_tone(220.0 + number * 20, 0.3, 22050, 1, 22050), 1, 22050));
}

// Gallery pictures present in the folder (entries 0, 1 and 22 show them).
constexpr int kFixtureGalleryPictures[] = {1, 2, 23};

// Every picture the title, the gallery and the music room load, the system
// sheets and the logo, a few gallery pictures, and BGM 4, 10 and 17.
inline std::string screen_content_folder() {
    // Made once a run, for the tests of the process to share: it goes when the run ends.
    static const std::string folder = [] {
        const std::filesystem::path dir = run_temp_folder("vt_screens");
        write_picture(dir, 30001, 768, 512);
        write_picture(dir, 30002, 768, 256);
        write_picture(dir, 30003, 768, 512);
        for (int n : {30005, 30006, 30007, 30010, 30020, 30023}) write_picture(dir, n, 640, 480);
        write_picture(dir, 30008, 460, 210);
        write_picture(dir, 30021, 768, 512);
        write_picture(dir, 30024, 512, 491);
        for (int n = 30025; n <= 30031; ++n) write_picture(dir, n, 450, 476);
        for (int n : kFixtureGalleryPictures) write_picture(dir, n, 640, 480);
        for (int n : {4, 10, 17}) write_bgm(dir, n);
        return dir.string();
    }();
    return folder;
}

inline std::vector<HeadlessEvent> journal_events(const std::string& journal) {
    std::vector<HeadlessEvent> events;
    std::string error;
    EXPECT_TRUE(headless_parse_journal(journal, events, error)) << error;
    return events;
}

// The headless device started as the game starts it, over the screen content.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat_set_game_folder(screen_content_folder());
        headless_configure(HeadlessConfig{});
        headless_configure_device(HeadlessDeviceConfig{});
        ASSERT_EQ(gfx_init_direct3d(), 0);
        // A lock made here is given back at TearDown: the next test (or a
        // run's start-up) sets the global afresh.
        if (g_display_lock == nullptr) {
            g_display_lock = plat_lock_create();
            made_display_lock_ = true;
        }
        app_apply_system_defaults();
        std::memset(g_system_record.gallery_seen, 0, sizeof g_system_record.gallery_seen);
        std::memset(g_system_record.system_vars, 0, sizeof g_system_record.system_vars);
        g_game_state = GameState{};
        g_input_pressed = g_input_held = g_input_released = 0;
        g_effects_unskippable = 0;
        gfx_clear_all_sprites();
    }
    void TearDown() override {
        for (int slot = 0; slot < 16; ++slot) gfx_release_picture_slot(slot);
        gfx_clear_all_sprites();
        gfx_release_direct3d();
        g_app_active = 0;
        g_quit_requested = 0;
        g_input_pressed = g_input_held = g_input_released = 0;
        std::memset(g_system_record.gallery_seen, 0, sizeof g_system_record.gallery_seen);
        std::memset(g_system_record.system_vars, 0, sizeof g_system_record.system_vars);
        plat_set_game_folder("");
        if (made_display_lock_) {
            plat_lock_destroy(g_display_lock);
            g_display_lock = nullptr;
            made_display_lock_ = false;
        }
    }

    // Runs body as the game thread, fed the journal. A body still running after
    // frame_cap frames is ended as a confirmed quit ends the game thread; false then.
    bool run(const std::string& journal, const std::function<void()>& body, u32 frame_cap = 4000) {
        HeadlessConfig config;
        config.events = journal_events(journal);
        headless_configure(config);
        g_app_active = 1;
        g_quit_requested = 0;
        g_frame_deadline = 0;  // the clock starts again with every run; so does the pacing
        std::atomic<bool> done{false};
        bool capped = false;
        PlatThread* thread = plat_thread_start([&] {
            plat_set_clock_thread();
            try {
                body();
            } catch (const VmThreadExit&) {
                capped = true;
            }
            done = true;
        });
        // Looked at every millisecond: a spinning watcher would take a core
        // from the game thread it watches (most of all under the thread checks).
        while (!done.load()) {
            if (headless_frame_count() > frame_cap) g_quit_requested = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        plat_thread_join(thread);
        g_quit_requested = 0;
        return !capped;
    }

private:
    bool made_display_lock_ = false;
};

}  // namespace vt_screens
