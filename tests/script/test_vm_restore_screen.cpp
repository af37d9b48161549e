// The screen rebuilt from a record after a load, in window and full-screen mode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/snd_channels.h"
#include "audio/snd_fades.h"
#include "gfx/gfx_picture_slots.h"
#include "gfx/txt_layout.h"
#include "script/vm_message.h"
#include "script/vm_restore.h"
#include "ui/story_screen_fixture.h"
#include "vt_ogg.h"
#include "vt_picture.h"

namespace {

// "ＡＢ" and "ＣＤＥ"
constexpr char kName[] = "\x82\x60\x82\x61";
constexpr char kMessage[] = "\x82\x62\x82\x63\x82\x64";

// RestoreScreen fills g_game_state as a saved record would, then each test calls vm_restore_screen
// and reads back g_sprites, the glyph range and the sound channels; window_alpha is checked as the
// window fill's alpha in window mode and page_alpha as the page fill's in full-screen mode.
class RestoreScreen : public StoryScreen {
protected:
    void SetUp() override {
        StoryScreen::SetUp();
        g_system_record.window_alpha = 200;
        g_system_record.page_alpha = 90;
        GameState& s = g_game_state;
        s.script_no = 1;
        // restore_pc and pc differ so that a pc of 40 after the restore shows the saved position
        // was taken.
        s.restore_pc = 40;
        s.pc = 4;
        std::memcpy(s.name_text, kName, sizeof kName);
        std::memcpy(s.message_text, kMessage, sizeof kMessage);
        // These three counts are stale values: the window-mode test expects glyph_count to become
        // 5 (two name glyphs plus three message glyphs) and message_done to drop to 0.
        s.message_done = 1;
        s.glyph_count = 77;
        s.parts_count = 33;
        Sprite background{};
        background.active = 1;
        background.w = 640;
        background.h = 480;
        background.picture_slot = 4;
        // Scene sprite n is expected back at g_sprites[640 + n], so this one lands at 654 and the
        // body below at 641.
        s.scene_sprites[14] = background;
        Sprite body = background;
        body.x = 120;
        body.picture_slot = 1;
        s.scene_sprites[1] = body;
        // Animation slot 0 of the record is checked in g_anim_slots[1], pointing at the restored
        // body sprite 641.
        s.scene_anims[0].base_sprite = 641;
        s.scene_anims[0].shown = 1;
        s.scene_anims[0].frame[0] = 2;
        // An active sprite outside the record; the restore must clear it, which the window-mode
        // test checks.
        gfx_set_sprite(300, 1, 1, 1, 1, 0, 0, 0);  // left over from the game before the load
    }
    // A 16 by 16 grey picture as a loose file.
    void write_picture(int number, u8 grey) {
        vt_tools::RgbaImage image;
        image.width = image.height = 16;
        image.rgba.assign(16 * 16 * 4, 255);
        // Only the three colour bytes of each pixel are set; the alpha byte keeps the 255 from
        // assign.
        for (size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = grey;
        char name[16];
        // Five zero-padded digits, so 40000 gives VIS40000.TM2, twelve characters plus the NUL in
        // a 16-byte buffer.
        std::snprintf(name, sizeof name, "VIS%05d.TM2", number);
        write_file(folder_ / "data" / "VIS" / name, vt_tools::encode_tx(image, 4));
    }
};

TEST_F(RestoreScreen, WindowModeBuildsTheSceneAndTheMessage) {
    vm_restore_screen();
    EXPECT_EQ(g_game_state.pc, 40u);
    EXPECT_EQ(g_script_size, kStoryScriptBytes);
    EXPECT_EQ(std::memcmp(&g_sprites[654], &g_game_state.scene_sprites[14], sizeof(Sprite)), 0);
    EXPECT_EQ(std::memcmp(&g_sprites[641], &g_game_state.scene_sprites[1], sizeof(Sprite)), 0);
    EXPECT_EQ(g_anim_slots[1].base_sprite, 641);
    EXPECT_EQ(g_anim_slots[1].frame[0], 2);
    EXPECT_EQ(g_sprites[300].active, 0) << "every other sprite is cleared";

    const Sprite& name_fill = g_sprites[604];
    EXPECT_EQ(name_fill.active, 1);
    EXPECT_EQ(name_fill.x, 18);
    EXPECT_EQ(name_fill.w, 202) << "a short name's box is raised to 206 wide";
    const Sprite& window_fill = g_sprites[605];
    EXPECT_EQ(window_fill.kind, SPRITE_FILL);
    EXPECT_EQ(window_fill.a, 200);
    EXPECT_EQ(window_fill.y, 335);
    EXPECT_EQ(window_fill.h, 124);
    const int button_x[] = {144, 240, 336, 430, 526};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g_sprites[608 + i].x, button_x[i]) << "button " << i;
    EXPECT_EQ(g_sprites[614].w, 480);

    // The message range starts after the two name glyphs, so message glyphs sit at 2, 3 and 4 and
    // the end is 5.
    EXPECT_EQ(g_message_glyph_first, 2) << "the two name glyphs come first";
    EXPECT_EQ(g_message_glyph_end, 5);
    EXPECT_EQ(g_game_state.glyph_count, 5);
    // The first message glyph is 3 below the window fill's top of 335.
    EXPECT_EQ(g_sprites[kGlyphFirstSprite + 2].y, 338);
    EXPECT_EQ(g_game_state.message_done, 0) << "the restored message waits again";
}

// With a choice menu open the restore leaves message_done at 1 instead of resetting it to 0.
TEST_F(RestoreScreen, AnOpenChoiceKeepsItsMessageState) {
    g_game_state.choice_menu_open = 1;
    vm_restore_screen();
    EXPECT_EQ(g_game_state.message_done, 1);
}

TEST_F(RestoreScreen, ReadMessagesAreCyanWhenMarked) {
    g_game_state.message_id = 9;
    app_set_seen_bit(g_system_record.message_seen, kMessageSeenBits, 9);
    // The same fixture is restored twice, so the second pass also shows the glyphs are rebuilt
    // rather than kept from the first.
    for (u8 mark : {0, 1}) {
        g_system_record.mark_read = mark;
        vm_restore_screen();
        // Glyph 3 is the second message glyph; a red of 0 stands for the read colour only when
        // mark_read is 1.
        EXPECT_EQ(g_sprites[kGlyphFirstSprite + 3].r, mark == 1 ? 0 : 255) << "mark " << int(mark);
        EXPECT_EQ(g_sprites[kGlyphFirstSprite + 0].r, 255) << "the name stays white";
    }
}

// A line with a yellow word, rebuilt and then back from the system menu: the
// word stays yellow, and the line keeps its own colour on both sides of it
// (cyan when read and marked, white when not).
TEST_F(RestoreScreen, AColouredWordAndItsLineKeepTheirColoursThroughTheMenu) {
    constexpr char kColouredWord[] = "\x82\x62" "cy" "\x82\x63" "cw" "\x82\x64";  // Ｃ, then Ｄ in yellow, then Ｅ
    constexpr u32 kMenuLeftWithEscape = 70;
    g_game_state.message_id = 9;
    g_system_record.mark_read = 1;
    for (bool read : {false, true}) {
        SCOPED_TRACE(read ? "a read line" : "an unread line");
        if (read) app_set_seen_bit(g_system_record.message_seen, kMessageSeenBits, 9);
        std::memcpy(g_game_state.message_text, kColouredWord, sizeof kColouredWord);
        play(tap(kMenuLeftWithEscape, "ESCAPE"));
        // The mask drops the top byte so the constants compare with the 0xRRGGBB built from each
        // glyph below.
        const u32 line = (read ? kTextReadColour : kTextWhite) & 0xFFFFFF;
        const std::vector<u32> expected = {line, kTextYellow & 0xFFFFFF, line};
        auto message_colours = [] {
            std::vector<u32> colours;
            for (int n = g_message_glyph_first; n < g_message_glyph_end; ++n) {
                const Sprite& s = g_sprites[kGlyphFirstSprite + n];
                // Packs r, g and b in the same 0xRRGGBB layout as expected, e.g. yellow glyphs
                // compare against kTextYellow without its top byte.
                colours.push_back(u32{s.r} << 16 | u32{s.g} << 8 | s.b);
            }
            return colours;
        };
        vm_restore_screen();
        EXPECT_EQ(message_colours(), expected) << "rebuilt";
        // The menu redraws the screen, so the colours are read again to prove it keeps the
        // per-glyph colours.
        vm_system_menu();
        EXPECT_EQ(message_colours(), expected) << "back from the menu";
    }
}

TEST_F(RestoreScreen, FullScreenModeCoversThePageAndStartsItsPen) {
    g_game_state.fs_mode = 1;
    // Nonzero pen, text and mode values so the later checks show the restore reset them.
    g_fs_pen_x = 300;
    g_fs_pen_y = 60;
    g_fs_text_y = 90;
    g_skip_mode = 1;
    g_auto_mode = 1;
    vm_restore_screen();
    const Sprite& page = g_sprites[604];
    EXPECT_EQ(page.active, 1);
    EXPECT_EQ(page.kind, SPRITE_FILL);
    EXPECT_EQ(page.w, 640);
    EXPECT_EQ(page.h, 480);
    // The page fill uses page_alpha (90) from the fixture, not window_alpha.
    EXPECT_EQ(page.a, 90);
    EXPECT_EQ(g_sprites[605].active, 0);
    EXPECT_EQ(g_game_state.glyph_count, 0);
    EXPECT_EQ(g_fs_pen_x + g_fs_pen_y + g_fs_text_y, 0);
    EXPECT_EQ(g_skip_mode + g_auto_mode, 0);
    EXPECT_EQ(g_game_state.message_done, 1);
}

TEST_F(RestoreScreen, PicturesNumberedFrom32768ComeBack) {
    write_picture(40000, 255);
    // 40000 does not fit an s16; it wraps to 40000 - 65536 = -25536, and the restore must still
    // find VIS40000.
    g_game_state.slot_picture[4] = static_cast<s16>(40000);  // the record's s16 holds it as a negative
    testing::internal::CaptureStdout();
    vm_restore_screen();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("ERROR"), std::string::npos) << printed;
    EXPECT_EQ(g_picture_slots[4].shown.cols, 1);
}

// A record whose crossfade sprite 652 shows slot 1 beside the character on
// that slot: when the next character picture arrives, the character's flip in
// the frame frees the tiles 652 was just drawn from.
TEST_F(RestoreScreen, ACrossfadeSpriteSharingTheCharactersSlotDrawsThroughTheFlip) {
    // Grey 200 and 100 become 0xC8C8C8 and 0x646464, the values the two pixel checks look for.
    write_picture(500, 200);
    write_picture(501, 100);
    GameState& s = g_game_state;
    s.slot_picture[1] = 500;
    Sprite& character = s.scene_sprites[1];  // sprite 641 at x 120
    character.w = character.h = 16;
    character.a = character.r = character.g = character.b = 255;
    Sprite crossfade = character;
    // At x 300 the 16-wide crossfade copy covers pixel 305, while the character at x 120 covers
    // pixel 125.
    crossfade.x = 300;
    crossfade.kind = SPRITE_CROSSFADE;
    s.scene_sprites[12] = crossfade;
    // The background is switched off so the two pixels show only the character and its crossfade
    // copy.
    s.scene_sprites[14].active = 0;
    vm_restore_screen();
    gfx_load_picture(1, 501);  // the story's next character picture
    gfx_render_frame();
    EXPECT_EQ(pixel(305, 5) & 0xFFFFFFu, 0xC8C8C8u) << "652 drawn from the old picture";
    EXPECT_EQ(pixel(125, 5) & 0xFFFFFFu, 0x646464u) << "the character flipped to the new one";
}

TEST_F(RestoreScreen, SoundOfTheLeftGameStopsAndTheSavedMusicPlays) {
    constexpr int rate = 22050;
    write_file(folder_ / "data/BGM/BGM00004.OGG", vt_ogg_encode(vt_tone(441, 0.3, rate, 1, rate), 1, rate));
    write_file(folder_ / "data/_SE/_SE00001.OGG", vt_ogg_encode(vt_tone(882, 0.3, rate, 1, rate), 1, rate));
    write_file(folder_ / "data/VCE/VCE00001.OGG", vt_ogg_encode(vt_tone(300, 0.3, rate * 4, 1, rate), 1, rate));
    g_system_record.bgm_volume = g_system_record.se_volume = g_system_record.voice_volume = 127;
    g_system_record.bgm_on = g_system_record.se_on = g_system_record.voice_on = 1;
    g_bgm_fade = g_se1_fade = g_se0_fade = SoundFade{};
    ASSERT_EQ(snd_startup(), 0);
    // The record is copied before the effects and voice start, so the state restored at 212 has
    // none of the sounds that are playing.
    GameState record = g_game_state;
    snd_play_se0(1, 1);
    snd_play_se1(1, 1);
    snd_play_voice(1);
    ASSERT_EQ(snd_is_se0_playing() + snd_is_se1_playing() + snd_is_voice_playing(), 3);

    g_game_state = record;
    g_game_state.bgm_no = 4;
    vm_restore_screen();
    // All three channels must be stopped by the restore, not left to run out, while the saved
    // music number 4 opens the music channel.
    EXPECT_EQ(snd_is_se0_playing(), 0) << "a looping effect on channel 0 would play on";
    EXPECT_EQ(snd_is_se1_playing(), 0);
    EXPECT_EQ(snd_is_voice_playing(), 0);
    EXPECT_EQ(snd_is_channel_open(kSoundBgm), 1);
    snd_shutdown();
}

}  // namespace
