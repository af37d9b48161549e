// A stage fixture for the staging commands: the software device started as the
// game starts it, a content folder of small pictures (with ANM files) and the
// scripts of a test, and the interpreter run on the test thread frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gfx/gfx_anims.h"
#include "gfx/gfx_particles.h"
#include "gfx/gfx_scene_fixture.h"
#include "script/vm_interp.h"
#include "script/vm_test_support.h"
#include "vt_anim.h"
#include "vt_picture.h"

namespace vt_test {

inline vt_tools::RgbaImage solid_image(int w, int h, std::array<u8, 4> rgba) {
    vt_tools::RgbaImage image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), rgba.begin(), rgba.end());
    return image;
}

// A picture of the given kind's TX encoding (kind 4 unless asked), w x h of one colour.
inline std::vector<u8> solid_tx(int w, int h, std::array<u8, 4> rgba, int kind = 4) {
    return vt_tools::encode_tx(solid_image(w, h, rgba), kind);
}

class StageScene : public GfxScene {
protected:
    void SetUp() override {
        GfxScene::SetUp();
        gfx_clear_anims();
        g_system_record.effects_on = 1;
    }
    void TearDown() override {
        // A particle command run on the stage starts its window timer, which a
        // window's end would take with it: here no window ends.
        gfx_stop_all_particles();
        for (int slot = 0; slot < kAnimSlotCount; ++slot) gfx_release_anim(slot);
        vm_free_script();  // frees the last script loaded; one a test lent is only let go
        GfxScene::TearDown();
    }

    // Writes the scripts into a fresh game folder, then the pictures and ANM files given so far.
    void write_content(const std::map<int, std::string>& scripts) {
        folder_ = write_scripts(scripts);
        std::filesystem::create_directories(folder_ + "/data/VIS");
        std::filesystem::create_directories(folder_ + "/data/ANM");
        for (const auto& [number, bytes] : pictures_) write_entry("VIS/VIS", number, ".TM2", bytes);
        for (const auto& [number, bytes] : anims_) write_entry("ANM/ANM", number, ".BIN", bytes);
    }
    void add_picture(int number, std::vector<u8> bytes) { pictures_[number] = std::move(bytes); }
    void add_anim(int number, const vt_tools::AnimFile& anim) { anims_[number] = vt_tools::encode_anim(anim); }

    // Runs script 1 from the start of a new game to its end command; the frames it stepped.
    u32 run_game(const std::string& script) {
        write_content({{1, script + "\nend"}});
        return run_loaded_game();
    }
    // Every game starts on an empty stage.
    u32 run_loaded_game() {
        gfx_clear_all_sprites();
        for (int slot = 1; slot < kPictureSlotCount; ++slot) gfx_release_picture_slot(slot);
        vm_reset_game();
        g_return_to_title = 0;
        u32 before = g_frame_count;
        vm_run_units();
        g_return_to_title = 0;
        return g_frame_count - before;
    }
    // Runs the units of another script in the same game (records and sprites kept).
    u32 run_more(const std::string& script) {
        write_content({{2, script + "\nend"}});
        vm_load_script(2);
        g_game_state.pc = 0;
        u32 before = g_frame_count;
        vm_run_units();
        g_return_to_title = 0;
        return g_frame_count - before;
    }
    // Steps frames until the sprite's effect has ended; the frames stepped.
    int frames_until_done(int sprite, int limit = 5000) {
        int frames = 0;
        while (g_sprites[sprite].effect_running != 0 && frames < limit) {
            app_frame_step();
            ++frames;
        }
        return frames;
    }
    void step(int frames) {
        for (int i = 0; i < frames; ++i) app_frame_step();
    }
    // 0xRRGGBB of a pixel of the last drawn frame.
    u32 rgb(int x, int y) const { return pixel(x, y) & 0xFFFFFFu; }

    std::string folder_;
    std::map<int, std::vector<u8>> pictures_;
    std::map<int, std::vector<u8>> anims_;

private:
    void write_entry(const char* prefix, int number, const char* suffix, const std::vector<u8>& bytes) {
        char name[64];
        std::snprintf(name, sizeof name, "/data/%s%05d%s", prefix, number, suffix);
        ASSERT_TRUE(plat_write_all(folder_ + name, bytes.data(), bytes.size())) << name;
    }
};

}  // namespace vt_test
