// Tiled parts: the layout of each parts type.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/gfx_parts.h"

namespace {

std::vector<PartTile> plan(int w, int h, int tw, int th, int type, int fill) {
    std::vector<PartTile> tiles(4096);
    int n = gfx_plan_parts(w, h, tw, th, type, fill, tiles.data(), static_cast<int>(tiles.size()));
    tiles.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return tiles;
}

int placed(const std::vector<PartTile>& tiles) {
    int n = 0;
    for (const PartTile& t : tiles) n += t.placed ? 1 : 0;
    return n;
}

}  // namespace

TEST(Parts, MessageFrameExample) {
    // 608 x 134 from 40 x 40 tiles, a 3x3 frame without its inside.
    std::vector<PartTile> tiles = plan(608, 134, 40, 40, PARTS_FRAME, 0);
    ASSERT_EQ(tiles.size(), 64u);  // 16 columns by 4 rows
    EXPECT_EQ(placed(tiles), 36);
    const PartTile& col14 = tiles[14];
    EXPECT_EQ(col14.w, 8);
    EXPECT_EQ(col14.x, 560);
    EXPECT_EQ(col14.src_x, 40);
    const PartTile& last = tiles[63];
    EXPECT_EQ(last.x + last.w, 608);   // right column ends at x 16 + 608 = 624
    EXPECT_EQ(last.y + last.h, 134);   // bottom row ends at y 330 + 134 = 464
    EXPECT_EQ(last.src_x, 80);
    EXPECT_EQ(last.src_y, 80);
    EXPECT_EQ(tiles[2 * 16].h, 14);    // row 2
    EXPECT_EQ(tiles[2 * 16].src_y, 40);
    EXPECT_FALSE(tiles[1 * 16 + 1].placed);
    EXPECT_TRUE(tiles[1 * 16 + 15].placed);
    // With fill every tile is placed.
    EXPECT_EQ(placed(plan(608, 134, 40, 40, PARTS_FRAME, 1)), 64);
}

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
    EXPECT_EQ(gfx_plan_parts(100, 10, 32, 10, 4, 0, nullptr, 0), -1);
    EXPECT_EQ(gfx_plan_parts(100, 10, 0, 10, 0, 0, nullptr, 0), -1);
}
