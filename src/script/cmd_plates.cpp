// The plate commands: draw the grid plate or the fixed plate, clear either.
#include "gfx/gfx_sprites.h"
#include "script/vm_commands.h"
#include "script/vm_game_state.h"
#include "script/vm_operand.h"
#include "script/vm_plates.h"

namespace {

constexpr int kFixedPlateSprite = 601;
constexpr int kGridPlateSprite = 602;
constexpr int kScriptFixedPlate = 280;  // the one plate the script can draw
constexpr s16 kClearValue = 2;          // the clear commands act on this value only

s16 read_value() { return vm_operand_value(vm_fetch_operand()); }

}  // namespace

void cmd_plate_grid() {
    // Both are kept as bytes: a group of 263 is stored as 7.
    g_game_state.grid_plate[0] = static_cast<u8>(read_value());
    g_game_state.grid_plate[1] = static_cast<u8>(read_value());
    vm_draw_plate_grid();
}

void cmd_plate_fixed() {
    vm_fetch_operand();  // read and ignored
    vm_draw_plate(kScriptFixedPlate);
}

void cmd_plate2_clear() {
    if (read_value() == kClearValue) gfx_clear_sprite(kGridPlateSprite);
}

void cmd_plate1_clear() {
    if (read_value() == kClearValue) gfx_clear_sprite(kFixedPlateSprite);
}
