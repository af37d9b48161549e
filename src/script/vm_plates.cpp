// The fixed and grid plates: a cell cut from a sheet picture on sprite 601 or 602.
#include "script/vm_plates.h"

#include "gfx/gfx_sprites.h"
#include "script/vm_game_state.h"

namespace {

// Both plates are drawn on their own sprites, so each one can be cleared without touching the
// other.
constexpr int kFixedPlateSprite = 601;
constexpr int kFixedPlateX = 467, kFixedPlateY = 20, kFixedPlateW = 165, kFixedPlateH = 65;
constexpr int kGridPlateSprite = 602;
constexpr int kGridPlateX = 18, kGridPlateY = 20, kGridPlateW = 97, kGridPlateH = 87;

struct PlateCell {
    int sheet;  // picture slot of the sheet
    int x, y;   // source corner
};

// A run of plate numbers that share one cell.
struct PlateRun {
    // Both ends are inclusive, so {300, 301} covers plate numbers 300 and 301.
    int first, last;
    PlateCell cell;
};

// Several runs share one cell, such as 333 and 336-338. Sheet 7 is cut in steps of 165 by 65, the
// size of the fixed plate.
constexpr PlateRun kFixedPlates[] = {
    {300, 301, {7, 0, 0}},     {333, 333, {7, 165, 0}},   {336, 338, {7, 165, 0}},   {262, 273, {7, 330, 0}},
    {304, 306, {7, 495, 0}},   {284, 287, {7, 0, 65}},    {288, 292, {7, 165, 65}},  {347, 347, {7, 330, 65}},
    {297, 299, {7, 495, 65}},  {348, 350, {7, 0, 130}},   {339, 339, {7, 165, 130}}, {277, 279, {7, 330, 130}},
    {335, 335, {7, 495, 130}}, {274, 276, {7, 0, 195}},   {320, 322, {7, 165, 195}}, {293, 296, {7, 330, 195}},
    {317, 319, {7, 495, 195}}, {238, 251, {7, 0, 260}},   {323, 326, {7, 165, 260}}, {327, 330, {7, 330, 260}},
    {307, 308, {7, 495, 260}}, {1021, 1021, {7, 495, 260}}, {256, 261, {7, 0, 325}}, {252, 255, {7, 165, 325}},
    {309, 309, {7, 330, 325}}, {280, 281, {7, 495, 325}}, {311, 312, {7, 0, 390}},   {313, 316, {7, 165, 390}},
    {351, 351, {7, 165, 390}}, {353, 353, {7, 165, 390}}, {283, 283, {7, 330, 390}}, {310, 310, {7, 495, 390}},
    {334, 334, {6, 40, 447}},  {352, 352, {6, 40, 447}},  {282, 282, {6, 205, 447}}, {331, 332, {6, 370, 447}},
    {302, 303, {6, 535, 447}},
};

bool find_fixed_plate(int number, PlateCell* out) {
    // This is a linear search, and the first run that holds the number wins.
    for (const PlateRun& run : kFixedPlates)
        if (number >= run.first && number <= run.last) {
            *out = run.cell;
            return true;
        }
    return false;
}

// The grid pairs run like month and day: (7, 11-31), (8, 1-31), (9, 1-12), 64 in all.
struct GridGroup {
    int group, first_index, last_index;
};
// The groups are kept in this order because find_grid_plate counts every cell of the earlier
// groups before the one it matches.
constexpr GridGroup kGridGroups[] = {{7, 11, 31}, {8, 1, 31}, {9, 1, 12}};
constexpr int kGridSheetCells = 35;  // 7 columns by 5 rows
constexpr int kGridColumns = 7;
constexpr int kFirstGridSheet = 5, kSecondGridSheet = 6;

bool find_grid_plate(int group, int index, PlateCell* out) {
    // Position is the pair's place among all 64 cells. For example, (8, 5) gives 21 + 4 = 25,
    // which is column 4 and row 3 of sheet 5, so x = 388 and y = 261.
    int position = 0;
    for (const GridGroup& g : kGridGroups) {
        if (group == g.group && index >= g.first_index && index <= g.last_index) {
            position += index - g.first_index;
            // Positions from 35 up move on to sheet 6. For example, (9, 1) is position 52, which
            // is cell 17 there, so x = 291 and y = 174.
            int cell = position % kGridSheetCells;
            *out = {position < kGridSheetCells ? kFirstGridSheet : kSecondGridSheet, kGridPlateW * (cell % kGridColumns),
                    kGridPlateH * (cell / kGridColumns)};
            return true;
        }
        // A group that does not match adds all of its cells, so for group 7 that is 31 - 11 + 1 =
        // 21.
        position += g.last_index - g.first_index + 1;
    }
    return false;
}

}  // namespace

void vm_draw_plate(int number) {
    PlateCell cell{};
    bool found = find_fixed_plate(number, &cell);
    // The sprite is cleared before the lookup result is used, so a number with no cell leaves no
    // plate on screen.
    gfx_clear_sprite(kFixedPlateSprite);
    if (found)
        gfx_set_sprite(kFixedPlateSprite, kFixedPlateX, kFixedPlateY, kFixedPlateW, kFixedPlateH, cell.sheet, cell.x,
                       cell.y);
}

void vm_draw_plate_grid() {
    PlateCell cell{};
    bool found = find_grid_plate(g_game_state.grid_plate[0], g_game_state.grid_plate[1], &cell);
    // The grid plate follows the same rule: a pair outside every group clears the plate.
    gfx_clear_sprite(kGridPlateSprite);
    if (found)
        gfx_set_sprite(kGridPlateSprite, kGridPlateX, kGridPlateY, kGridPlateW, kGridPlateH, cell.sheet, cell.x, cell.y);
}
