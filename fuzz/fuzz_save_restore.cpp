// Loaded game records: any bytes as a save slot's file, the quick slot or a
// rollback snapshot, taken by the game's own load path over the demo content.
// A refused record leaves the live game as it was; an accepted one becomes the
// live game byte for byte and the screen is rebuilt from it on the headless
// backend, then the story runs on from its restore point for a frame budget.
// An accepted record must run: no fatal stop within the budget but the one the
// check cannot foresee (a return that finds no call, when the record's call
// depth is lower than the returns its script takes), and the restore ends (the
// rebuild is not taken again and again). The pointer rests on the first row of
// a choice list and Enter is tapped, so a list the story opens is picked from
// within the budget, and the seeds' call stacks are returned through: the
// judgement covers where a pick and a return lead.
//
// The first byte picks the road (0 a save slot, 1 the quick slot, 2 rollback);
// the rest is a save file, whose game part is the record of the other two.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_save_file.h"
#include "fuzz_game_thread.h"
#include "plat_file.h"
#include "ui/ui_save_screen.h"

namespace {

// The rebuild's fade-in and a second of the story after it.
constexpr u32 kFrameBudget = 80;

enum Road : u8 { ROAD_SAVE_SLOT, ROAD_QUICK_SLOT, ROAD_ROLLBACK, ROAD_COUNT };

constexpr u8 kOpcodeReturn = 41;

char g_path[kSavePathCapacity];
bool g_adopted = false;

// The game's diagnostics of one input, kept in memory in place of /dev/null so
// that a stop can be told by the line it printed.
void keep_stdout_in_memory() {
    const int printed = memfd_create("save_restore_stdout", 0);
    if (printed < 0 || dup2(printed, STDOUT_FILENO) < 0) std::abort();
    close(printed);
}

void forget_printed() {
    std::fflush(stdout);
    if (ftruncate(STDOUT_FILENO, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) != 0) std::abort();
}

std::string last_line_printed() {
    std::fflush(stdout);
    const off_t size = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    std::string printed(static_cast<size_t>(size), '\0');
    if (size > 0 && pread(STDOUT_FILENO, printed.data(), printed.size(), 0) != size) std::abort();
    if (printed.size() < 2) return printed;
    const size_t before = printed.rfind('\n', printed.size() - 2);  // the end of the line before it
    return before == std::string::npos ? printed : printed.substr(before + 1);
}

// The stop the check lets through: the interpreter stands right after a return
// command with no call on the stack, and its last line is that return's own.
bool stopped_at_a_return_without_a_call() {
    const u32 at = g_game_state.pc - 4;
    if (g_game_state.call_depth != 0 || g_game_state.pc < 4 || !vm_script_holds(at, 4)) return false;
    if (g_script_code[at] != TOKEN_COMMAND || g_script_code[at + 1] != kOpcodeReturn) return false;
    char expected[96];
    std::snprintf(expected, sizeof expected, "script %u: return at position %u without a call\n",
                  unsigned{g_game_state.script_no}, g_game_state.pc);
    return last_line_printed() == expected;
}

// The game thread's part: a live game from script 1, the record taken by the
// road's own load, then the rebuild and the story as the interpreter runs them.
void load_and_play(Road road, const u8* file, size_t file_size) {
    vm_reset_game();
    const GameState live = g_game_state;
    const bool whole_file = file_size == sizeof(SaveRecord);
    const u8* record = file + offsetof(SaveRecord, game_state);
    bool& adopted = g_adopted;
    adopted = false;
    g_interp_stopped = 0;
    if (road == ROAD_SAVE_SLOT) {
        adopted = ui_load_save_slot(0) == 0;
        if (adopted) g_restore_flag = 1;
    } else if (whole_file && road == ROAD_QUICK_SLOT) {
        std::memcpy(&g_quick_slot, record, sizeof g_quick_slot);
        g_quick_slot_valid = 1;
        vm_quick_load();
        adopted = g_restore_flag == 1;
    } else if (whole_file) {
        std::memcpy(&g_rollback_ring[0], record, sizeof(GameState));
        g_rollback_count = 1;
        adopted = vm_rollback_pop() == 1;
    }
    if (!adopted) {
        if (std::memcmp(&g_game_state, &live, sizeof live) != 0) std::abort();  // a refused record changed the game
        return;
    }
    if (!whole_file || std::memcmp(&g_game_state, record, sizeof g_game_state) != 0) std::abort();
    vm_rebuild_after_load(10);
    vm_run_units();
}

// The Enter taps of every game target, the pointer on a choice list's first row.
std::vector<HeadlessEvent> taps_over_first_row() {
    std::vector<HeadlessEvent> events;
    std::string error;
    if (!headless_parse_journal("1 move 100 355\n", events, error)) std::abort();
    const std::vector<HeadlessEvent> taps = vt_fuzz::enter_taps(kFrameBudget);
    events.insert(events.end(), taps.begin(), taps.end());
    std::stable_sort(events.begin(), events.end(),
                     [](const HeadlessEvent& a, const HeadlessEvent& b) { return a.frame < b.frame; });
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vt_fuzz::start_game_backend("save_restore", kFrameBudget);
    vt_fuzz::game_run_state().journal = taps_over_first_row();
    keep_stdout_in_memory();
    if (app_build_save_path(g_path, sizeof g_path, 1) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size < 1 || size > 1 + 2 * sizeof(SaveRecord)) return -1;
    const Road road = static_cast<Road>(data[0] % ROAD_COUNT);
    const u8* file = data + 1;
    const size_t file_size = size - 1;
    if (!plat_write_all(g_path, file, file_size)) std::abort();
    forget_printed();
    vt_fuzz::run_game_thread([&] { load_and_play(road, file, file_size); });
    if (g_adopted) {
        // The check let through a record that cannot run.
        if (g_interp_stopped != 0 && !stopped_at_a_return_without_a_call()) std::abort();
        // The flag is cleared by the restored unit within the rebuild's fade-in;
        // still set when the whole budget was played, the rebuild repeats.
        if (g_restore_flag != 0 && headless_frame_count() > kFrameBudget) std::abort();
    }
    return 0;
}
