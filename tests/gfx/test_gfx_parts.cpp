// Tiled parts: the layout of each parts type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/gfx_parts.h"
#include "gfx/gfx_sprites.h"
#include "script/vm_game_state.h"

namespace {

// Gives gfx_plan_parts room for 4096 tiles and keeps only the count it returns. A negative return,
// which the tests below get for bad input, becomes an empty vector, so size checks fail instead of
// reading garbage.
std::vector<PartTile> plan(int w, int h, int tw, int th, int type, int fill) {
    std::vector<PartTile> tiles(4096);
    int n = gfx_plan_parts(w, h, tw, th, type, fill, tiles.data(), static_cast<int>(tiles.size()));
    tiles.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return tiles;
}

// Counts the tiles whose placed flag is set. With fill 0, the frame type's plan still lists the
// inner tiles, but they are not placed.
int placed(const std::vector<PartTile>& tiles) {
    int n = 0;
    for (const PartTile& t : tiles) n += t.placed ? 1 : 0;
    return n;
}

}  // namespace

// 608 = 15 * 40 + 8 gives 16 columns, and 134 = 3 * 40 + 14 gives 4 rows. With fill 0 only the
// border is placed: rows 0 and 3 (32 tiles) plus columns 0 and 15 of rows 1 and 2 (4 tiles), which
// is 36.
TEST(Parts, MessageFrameExample) {
    // 608 x 134 from 40 x 40 tiles, a 3x3 frame without its inside.
    std::vector<PartTile> tiles = plan(608, 134, 40, 40, PARTS_FRAME, 0);
    ASSERT_EQ(tiles.size(), 64u);  // 16 columns by 4 rows
    EXPECT_EQ(placed(tiles), 36);
    // Column 14 is the shortened middle column: it starts at 14 * 40 = 560 and is 608 - 560 - 40 =
    // 8 wide. It takes the middle source piece at src_x 40, which leaves 568..608 for the right
    // column.
    const PartTile& col14 = tiles[14];
    EXPECT_EQ(col14.w, 8);
    EXPECT_EQ(col14.x, 560);
    EXPECT_EQ(col14.src_x, 40);
    // Tile 63 is row 3, column 15, the bottom-right corner. It uses the corner piece at (80, 80)
    // of the three-by-three source, and its far edges meet the requested width and height exactly.
    const PartTile& last = tiles[63];
    EXPECT_EQ(last.x + last.w, 608);   // right column ends at x 16 + 608 = 624
    EXPECT_EQ(last.y + last.h, 134);   // bottom row ends at y 330 + 134 = 464
    EXPECT_EQ(last.src_x, 80);
    EXPECT_EQ(last.src_y, 80);
    // Rows run 0, 40, 80 and 94. Row 2 is shortened to 134 - 3 * 40 = 14 and uses the middle
    // source row at src_y 40.
    EXPECT_EQ(tiles[2 * 16].h, 14);    // row 2
    EXPECT_EQ(tiles[2 * 16].src_y, 40);
    // Row 1, column 1 lies inside the frame and is skipped. Row 1, column 15 is on the right
    // border and is placed.
    EXPECT_FALSE(tiles[1 * 16 + 1].placed);
    EXPECT_TRUE(tiles[1 * 16 + 15].placed);
    // With fill every tile is placed.
    EXPECT_EQ(placed(plan(608, 134, 40, 40, PARTS_FRAME, 1)), 64);
}

// Each case gives a size, a tile size, a type, the expected tile count, and the last tile's x,
// width and source origin. In "repeat", 100 / 32 rounds up to 4 tiles, and the last one ends at
// 128. In "two columns", the right piece is drawn at 50 - 32 = 18 and overlaps column 0. In
// "rows", 4 columns by 3 rows gives 12 tiles, and the last one takes the bottom source row at
// src_y 20.
TEST(Parts, TypesTable) {
    struct Case { const char* what; int w, h, tw, th, type; int count; int last_x, last_w, last_src_x, last_src_y; };
    const Case cases[] = {
        {"repeat reaches past w", 100, 20, 32, 20, PARTS_REPEAT, 4, 96, 32, 0, 0},
        {"columns, multiple of the tile", 96, 10, 32, 10, PARTS_COLUMNS, 3, 64, 32, 64, 0},
        {"columns, shortened middle", 100, 10, 32, 10, PARTS_COLUMNS, 4, 68, 32, 64, 0},
        {"rows repeat across", 100, 30, 32, 10, PARTS_ROWS, 12, 96, 32, 0, 20},
        {"two columns: both steps after column 0", 50, 10, 32, 10, PARTS_COLUMNS, 2, 18, 32, 64, 0},
    };
    for (const Case& c : cases) {
        std::vector<PartTile> tiles = plan(c.w, c.h, c.tw, c.th, c.type, 0);
        ASSERT_EQ(static_cast<int>(tiles.size()), c.count) << c.what;
        const PartTile& t = tiles.back();
        EXPECT_EQ(t.x, c.last_x) << c.what;
        EXPECT_EQ(t.w, c.last_w) << c.what;
        EXPECT_EQ(t.src_x, c.last_src_x) << c.what;
        EXPECT_EQ(t.src_y, c.last_src_y) << c.what;
    }
    // Column 2 of "columns, shortened middle" is 100 - 32 - 64 = 4 wide.
    EXPECT_EQ(plan(100, 10, 32, 10, PARTS_COLUMNS, 0)[2].w, 4);
    // An unknown type (4) and a zero tile width both return -1. They do so with a null buffer and
    // no capacity, so the check comes before any tile is written.
    EXPECT_EQ(gfx_plan_parts(100, 10, 32, 10, 4, 0, nullptr, 0), -1);
    EXPECT_EQ(gfx_plan_parts(100, 10, 0, 10, 0, 0, nullptr, 0), -1);
}

namespace {

// Clears every sprite and resets the global game state before each test, so parts_count and the
// sprite table start empty. Sprites are cleared again afterwards so later tests see none left
// over.
class PartsSprites : public testing::Test {
protected:
    void SetUp() override {
        gfx_clear_all_sprites();
        g_game_state = GameState{};
    }
    void TearDown() override {
        gfx_clear_all_sprites();
    }
};

}  // namespace

TEST_F(PartsSprites, FrameUsesSpritesFrom575Down) {
    // Places the same 608 x 134 frame at (16, 330) with picture slot 10. Each placed tile becomes
    // one sprite, in plan order, taken downward from sprite 575. The 36 tiles therefore use
    // sprites 575..540.
    gfx_build_parts(16, 330, 608, 134, 10, 0, 0, 40, 40, PARTS_FRAME, 0);
    EXPECT_EQ(g_game_state.parts_count, 36);
    const Sprite& first = g_sprites[575];
    EXPECT_EQ(first.active, 1);
    EXPECT_EQ(first.x, 16);
    EXPECT_EQ(first.y, 330);
    EXPECT_EQ(first.picture_slot, 10);
    // Row 0, column 15 is the 16th placed tile, sprite 560. Sprite positions are the plan's
    // offsets plus the origin, so its right edge is 16 + 608.
    const Sprite& right_column_end = g_sprites[575 - 15];  // row 0, column 15
    EXPECT_EQ(right_column_end.x + right_column_end.w, 624);
    EXPECT_EQ(right_column_end.src_x, 80);
    // Sprite 540 is the 36th placed tile, the bottom-right corner. Sprite 539 follows the last
    // part and stays inactive.
    EXPECT_EQ(g_sprites[575 - 35].y + g_sprites[575 - 35].h, 464);
    EXPECT_EQ(g_sprites[575 - 36].active, 0);
    // Hiding parts 0..35 only clears the active flag of sprites 575..540.
    gfx_hide_parts(0, 36);
    EXPECT_EQ(g_sprites[575].active, 0);
    EXPECT_EQ(g_sprites[575].w, 40) << "hiding leaves the other fields";
}

// A 640-wide strip of 4-wide tiles plans 160 tiles, but only 128 parts get sprites, namely 575
// down to 448. A "Parts OVER" line is printed from the 128th tile onward.
TEST_F(PartsSprites, PastTheHundredTwentyEighthNothingIsPlaced) {
    testing::internal::CaptureStdout();
    gfx_build_parts(0, 0, 640, 40, 10, 0, 0, 4, 40, PARTS_REPEAT, 0);  // 160 tiles
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_game_state.parts_count, 128);
    EXPECT_EQ(g_sprites[448].active, 1);
    EXPECT_EQ(g_sprites[447].active, 0) << "the front-end sprites stay untouched";
    size_t messages = 0;
    for (size_t at = out.find("Parts OVER"); at != std::string::npos; at = out.find("Parts OVER", at + 1)) ++messages;
    EXPECT_EQ(messages, 33u);  // the 128th tile and each of the 32 after it
    testing::internal::CaptureStdout();
    // Type 7 prints one error line and, going by the expected output, nothing else.
    gfx_build_parts(0, 0, 40, 40, 10, 0, 0, 40, 40, 7, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ">>>>> error!! : not_type <<<<<\n");
    // Out-of-range first and count values are clamped, so this call still reaches sprite 448.
    gfx_hide_parts(-3, 500);  // clamped to the sprites of the parts
    EXPECT_EQ(g_sprites[448].active, 0);
}
