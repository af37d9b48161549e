// Writes the fuzz targets' seed corpora: every entry of the demo content sorted by
// format, plus small pictures, animations, sounds, compressed blocks and game files
// made by the content tools.
//   vt_fuzz_seeds <demo content folder> <seed folder>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/app_main.h"
#include "app/app_save_file.h"
#include "app/app_system_file.h"
#include "content/arc_content_table.h"
#include "content/arc_loader.h"
#include "plat_file.h"
#include "script/vm_interp.h"
#include "script/vm_restore.h"
#include "script/vm_script_walk.h"
#include "testing/plat_headless.h"
#include "vt_anim.h"
#include "vt_lzs.h"
#include "vt_ogg.h"
#include "vt_picture.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxSeedBytes = 512 * 1024;  // larger inputs slow every mutation down

fs::path g_out;
int g_written = 0;

void put(const char* target, const std::string& name, const std::vector<u8>& bytes) {
    if (bytes.empty() || bytes.size() > kMaxSeedBytes) return;
    fs::create_directories(g_out / target);
    FILE* f = std::fopen((g_out / target / name).c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "vt_fuzz_seeds: cannot write %s/%s\n", target, name.c_str());
        std::exit(1);
    }
    std::fclose(f);
    ++g_written;
}

bool starts_with(const std::vector<u8>& bytes, const char* magic) {
    size_t n = std::strlen(magic);
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

// Sorts one content entry into the target that reads its format; LZS blocks go
// both to the decoder's corpus and, decoded, to their format's.
void sort_entry(const std::string& name, const std::vector<u8>& bytes) {
    if (starts_with(bytes, "TX")) put("fuzz_tx", name, bytes);
    else if (starts_with(bytes, "TIM2")) put("fuzz_tim2", name, bytes);
    else if (starts_with(bytes, "OggS")) put("fuzz_ogg", name, bytes);
    put("fuzz_lzs", name + ".lzs", vt_lzs_compress(bytes.data(), bytes.size()));
}

// Blocks whose stream gives fewer bytes than the header declares, which the
// loader must never deliver: the stream cut to half, one byte short, and the
// whole stream under a header declaring one byte more.
void put_short_streams(const std::string& name, const std::vector<u8>& block) {
    const size_t half = ARC_LZS_HEADER_SIZE + (block.size() - ARC_LZS_HEADER_SIZE) / 2;
    std::vector<u8> overstated = block;
    const u32 declared = arc_lzs_decoded_size(block.data()) + 1;
    for (int i = 0; i < 4; ++i) overstated[4 + static_cast<size_t>(i)] = static_cast<u8>(declared >> (8 * i));
    const std::pair<const char*, std::vector<u8>> shorts[] = {
        {"_cut_to_half", std::vector<u8>(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(half))},
        {"_one_byte_short", std::vector<u8>(block.begin(), block.end() - 1)},
        {"_declares_one_more", overstated},
    };
    for (const auto& [suffix, bytes] : shorts) {
        const u32 size = static_cast<u32>(bytes.size());
        const bool is_short = size >= ARC_LZS_HEADER_SIZE &&
                              arc_lzs_output_size(bytes.data(), size) < arc_lzs_decoded_size(bytes.data());
        if (!is_short) {
            std::fprintf(stderr, "vt_fuzz_seeds: %s%s is not a short stream\n", name.c_str(), suffix);
            std::exit(1);
        }
        put("fuzz_lzs", name + suffix + ".lzs", bytes);
    }
}

void demo_entries(const std::string& content) {
    plat_set_game_folder(content);
    arc_reset_content_table();
    std::vector<u8> table;
    if (plat_read_all(ARC_TABLE_FILE_NAME, table)) put("fuzz_content_table", "demo.tbl", table);
    const int types[] = {RESOURCE_SCRIPT, RESOURCE_PICTURE, RESOURCE_BGM, RESOURCE_SE, RESOURCE_VOICE};
    for (int type : types) {
        for (const PacIndexEntry* row = arc_index_table(arc_table_index(type)); row->number != 0; ++row) {
            u32 size = 0;
            s32 owned = 0;
            void* data = arc_load_resource(type, row->number, &size, &owned, nullptr);
            if (data == nullptr) continue;
            std::vector<u8> bytes(static_cast<u8*>(data), static_cast<u8*>(data) + size);
            if (owned != 0) std::free(data);
            const std::string name = "demo_" + std::to_string(type) + "_" + std::to_string(row->number);
            if (type == RESOURCE_SCRIPT) put("fuzz_script", name, bytes);
            sort_entry(name, bytes);
            if (type == RESOURCE_SCRIPT && row->number == 1)
                put_short_streams(name, vt_lzs_compress(bytes.data(), bytes.size()));
        }
    }
    // Animations are loose files only.
    std::error_code ec;
    for (const auto& file : fs::recursive_directory_iterator(fs::path(content) / "data", ec)) {
        if (!file.is_regular_file()) continue;
        std::vector<u8> bytes;
        if (!plat_read_all(file.path().string(), bytes)) continue;
        const std::string name = "demo_" + file.path().filename().string();
        if (file.path().parent_path().filename() == "ANM") put("fuzz_anm", name, bytes);
        sort_entry(name, bytes);
    }
    arc_reset_content_table();
}

vt_tools::RgbaImage small_image(int width, int height, int colours) {
    vt_tools::RgbaImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int c = (x / 3 + y / 2) % colours;
            image.rgba.insert(image.rgba.end(), {static_cast<u8>(c * 40), static_cast<u8>(255 - c * 30),
                                                 static_cast<u8>(x), static_cast<u8>(c == 0 ? 0 : 255)});
        }
    }
    return image;
}

void tool_pictures() {
    const vt_tools::RgbaImage image = small_image(20, 12, 5);
    for (int type : {2, 3, 5}) put("fuzz_tim2", "tool_type" + std::to_string(type), vt_tools::encode_tim2(image, type));
    for (int kind : {1, 3}) put("fuzz_tx", "tool_kind" + std::to_string(kind), vt_tools::encode_tx(image, kind));
}

// A content table whose rows lie inside, across and past the end of the content
// table target's own small archive (6,844 bytes, an LZS block at 2,048).
void tool_tables() {
    const PacIndexEntry rows[] = {{1, 1, 0, 100}, {1, 2, 2048, 600}, {1, 3, 6800, 44}, {1, 4, 6800, 45}, {1, 5, 7000, 8},
                                  {0, 0, 6844, 6844}};
    constexpr u32 kRows = sizeof rows / sizeof rows[0];
    ArcTableHeader header{};
    std::memcpy(header.magic, "VTCT", 4);
    header.version = ARC_TABLE_VERSION;
    header.table_count = ARC_TABLE_COUNT;
    for (u32& count : header.row_count) count = kRows;
    std::vector<u8> table(reinterpret_cast<const u8*>(&header), reinterpret_cast<const u8*>(&header) + sizeof header);
    for (int t = 0; t < ARC_TABLE_COUNT; ++t)
        table.insert(table.end(), reinterpret_cast<const u8*>(rows), reinterpret_cast<const u8*>(rows) + sizeof rows);
    put("fuzz_content_table", "tool_small_archive.tbl", table);
}

void tool_anims() {
    vt_tools::AnimFile anim;
    anim.base = {0, 0, 0, 0, 40, 30};
    anim.tracks[0] = {{3, {4, 4, 40, 0, 8, 8}}, {2, {4, 4, 48, 0, 8, 8}}};
    anim.tracks[1] = {{1, {10, 20, 0, 30, 16, 6}}, {1, {10, 20, 16, 30, 16, 6}}, {4, {10, 20, 32, 30, 16, 6}}};
    put("fuzz_anm", "tool_two_tracks", vt_tools::encode_anim(anim));
    put("fuzz_anm", "tool_base_only", vt_tools::encode_anim(vt_tools::AnimFile{}));
}

void tool_sounds() {
    put("fuzz_ogg", "tool_mono", vt_ogg_encode(vt_tone(440, 0.5, 4000, 1, 22050), 1, 22050, 0.0f));
    put("fuzz_ogg", "tool_stereo", vt_ogg_encode(vt_tone(660, 0.5, 6000, 2, 44100), 2, 44100, 0.0f));
}

void tool_blocks() {
    const char* texts[] = {"", "a", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "the ring starts with spaces   "};
    int n = 0;
    for (const char* text : texts)
        put("fuzz_lzs", "tool_" + std::to_string(n++),
            vt_lzs_compress(reinterpret_cast<const u8*>(text), std::strlen(text)));
    // Literals and references both, so each cut meets one or the other.
    const char* repeated = "a stream cut short never ends; a stream cut short never ends, never";
    put_short_streams("tool_short", vt_lzs_compress(reinterpret_cast<const u8*>(repeated), std::strlen(repeated)));
}

// The game's own files as it writes them, from a scratch folder.
void game_files(const fs::path& scratch) {
    fs::create_directories(scratch);
    plat_set_game_folder(scratch.string());
    app_reset_settings();
    app_apply_system_defaults();
    g_system_record.message_seen[3] = 0x5A;
    g_system_record.system_vars[7] = -2;
    if (app_write_system_file() != 0 || app_write_save_slot(0) != 0) {
        std::fprintf(stderr, "vt_fuzz_seeds: cannot write the game files\n");
        std::exit(1);
    }
    std::vector<u8> bytes;
    char path[kSavePathCapacity];
    if (app_build_save_path(path, sizeof path, 0) == 0 && plat_read_all(path, bytes)) {
        put("fuzz_system_file", "defaults", bytes);
        bytes.resize(sizeof(ConfigRecord) + 10);
        put("fuzz_system_file", "short", bytes);
    }
    if (app_build_save_path(path, sizeof path, 1) == 0 && plat_read_all(path, bytes)) put("fuzz_save", "slot1", bytes);
    plat_set_game_folder("");
    fs::remove_all(scratch);
}

// A load target's input: the road byte (0 a save slot, 1 the quick slot, 2
// rollback) and a save file holding the record.
void put_record(const std::string& name, const GameState& record) {
    SaveRecord file{};
    std::memcpy(file.text, "seed", 5);
    file.game_state = record;
    const auto* bytes = reinterpret_cast<const u8*>(&file);
    put("fuzz_save", name, std::vector<u8>(bytes, bytes + sizeof file));
    for (u8 road = 0; road < 3; ++road) {
        std::vector<u8> input{road};
        input.insert(input.end(), bytes, bytes + sizeof file);
        put("fuzz_save_restore", name + "_road" + std::to_string(road), input);
    }
}

// A record saved on a full-screen page begun in script `page_script` at call
// depth `page_depth` with `page_choices` on the list: the page's own fields.
void on_a_page(GameState& s, u16 page_script, u8 page_depth, u8 page_choices) {
    s.fs_mode = 1;
    std::memcpy(s.pad_706, &page_script, sizeof page_script);
    s.pad_703 = page_depth;
    s.slot_filter[31] = static_cast<u8>(page_choices + 1);
}

// The position of the first command with `opcode` in a script from `from`, as
// the interpreter walks the script; 0 when none.
u32 find_command(u16 script_no, u8 opcode, u32 from) {
    u32 size = 0;
    s32 owned = 0;
    auto* code = static_cast<u8*>(arc_load_resource(RESOURCE_SCRIPT, script_no, &size, &owned, nullptr));
    u32 found = 0;
    if (code != nullptr) {
        for (const u32 at : vm_unit_starts(code, size)) {
            if (at < from || code[at] != TOKEN_COMMAND || code[at + 1] != opcode) continue;
            found = at;
            break;
        }
    }
    if (owned != 0) std::free(code);
    return found;
}

// Records one field away from a sound one, each of a kind the record check must
// refuse: an open list without entries, a resume point inside a unit, a
// full-screen page whose script does not exist, a choice target inside a unit,
// a page that resumes on its list with the page's count 0, a resume point and
// a choice target on a choice-add's text operand (whose token reads as a message).
void put_near_misses(const std::string& name, const GameState& sound) {
    constexpr u8 kOpcodeChoiceAdd = 3;
    const u32 choice_add = find_command(sound.script_no, kOpcodeChoiceAdd, 0);
    if (choice_add == 0) {
        std::fprintf(stderr, "vt_fuzz_seeds: no choice-add in script %u\n", unsigned{sound.script_no});
        std::exit(1);
    }
    const u32 text_operand = choice_add + 8;  // after the command and its label
    GameState empty_list = sound;
    empty_list.choice_menu_open = 1;
    empty_list.choice_count = 0;
    put_record(name + "_empty_list", empty_list);
    GameState inside_unit = sound;
    inside_unit.restore_pc += 2;
    put_record(name + "_inside_unit", inside_unit);
    GameState missing_page = sound;
    on_a_page(missing_page, 99, 0, 0);
    put_record(name + "_missing_page_script", missing_page);
    GameState target_inside_unit = sound;
    target_inside_unit.choice_target[0] += 2;
    put_record(name + "_target_inside_unit", target_inside_unit);
    GameState page_list_emptied = sound;
    on_a_page(page_list_emptied, sound.script_no, static_cast<u8>(sound.call_depth), 0);
    put_record(name + "_page_list_emptied", page_list_emptied);
    GameState resume_on_operand = sound;
    resume_on_operand.restore_pc = text_operand;
    put_record(name + "_resume_on_operand", resume_on_operand);
    GameState target_on_operand = sound;
    target_on_operand.choice_target[0] = text_operand;
    put_record(name + "_target_on_operand", target_on_operand);
}

u32 read_label(u16 script_no, u32 at) {
    u32 size = 0;
    s32 owned = 0;
    auto* code = static_cast<u8*>(arc_load_resource(RESOURCE_SCRIPT, script_no, &size, &owned, nullptr));
    u32 label = 0;
    if (code != nullptr && at + 4 <= size && code[at] == TOKEN_LABEL)
        label = static_cast<u32>(code[at + 1] | code[at + 2] << 8 | code[at + 3] << 16);
    if (owned != 0) std::free(code);
    return label;
}

// Records of states the demo reaches but saves nowhere, built on one the game
// wrote (`open_list`, a snapshot with its choice list open): a call stack, on
// the chapter card that chapter 1 calls, whose return the story reaches soon
// (and that record with no call kept: the return stops the story, a stop the
// check cannot foresee); a full-screen page inside that call; a page with the list open. Each with
// near misses in the fields the check judges for it.
void put_stack_and_page_records(const GameState& open_list) {
    constexpr u8 kOpcodeCall = 7, kOpcodeWaitClick = 70;
    constexpr u16 kChapterScript = 100, kCardScript = 1;
    const u32 call = find_command(kChapterScript, kOpcodeCall, 0);  // call 1, @1:chapter_card
    const u32 card = call == 0 ? 0 : read_label(kChapterScript, call + 8);
    const u32 card_wait = card == 0 ? 0 : find_command(kCardScript, kOpcodeWaitClick, card);
    if (card_wait == 0) {
        std::fprintf(stderr, "vt_fuzz_seeds: the chapter card's call is not in the demo\n");
        std::exit(1);
    }
    GameState in_call = open_list;
    in_call.choice_menu_open = 0;
    in_call.choice_count = 0;
    in_call.script_no = kCardScript;
    in_call.pc = in_call.restore_pc = card_wait;
    in_call.call_depth = 1;
    in_call.call_script[0] = kChapterScript;
    in_call.call_pc[0] = call + 8;  // the label token after the script number
    in_call.game_vars[41] = 1;      // the card of chapter 1
    put_record("stack_in_call", in_call);
    GameState missing_caller = in_call;
    missing_caller.call_script[0] = 9999;
    put_record("stack_missing_script", missing_caller);
    GameState off_return = in_call;
    off_return.call_pc[0] = call + 4;
    put_record("stack_off_return_point", off_return);
    GameState no_call = in_call;
    no_call.call_depth = 0;  // loads; the card's return then finds no call and the story stops
    put_record("stack_return_without_call", no_call);

    GameState page_in_call = in_call;
    on_a_page(page_in_call, kCardScript, 1, 0);
    put_record("page_in_call", page_in_call);
    GameState page_too_deep = page_in_call;
    page_too_deep.pad_703 = 128;
    put_record("page_depth_128", page_too_deep);

    GameState page_list = open_list;
    on_a_page(page_list, open_list.script_no, static_cast<u8>(open_list.call_depth), open_list.choice_count);
    put_record("page_open_list", page_list);
    page_list.pad_3599 = 0xFF;  // a variable's byte: the page's count is not there
    put_record("page_open_list_var1058", page_list);
    page_list.pad_3599 = 0;  // no count kept at all: the page adds none, the list stays
    page_list.slot_filter[31] = 0;
    put_record("page_open_list_nothing_kept", page_list);
}

// The demo played on the headless backend as a player would: New game, a click
// every six frames (the pointer on the first or second row of each choice list
// once the story has begun), Home (quick save) at save_frame. The quick slot
// and the rollback snapshots the run made are records the game itself wrote.
void demo_saves(const std::string& content, const fs::path& scratch) {
    fs::create_directories(scratch / "data");
    for (const auto& entry : fs::directory_iterator(content)) {
        const std::string name = entry.path().filename().string();
        if (name == "save" || name == "data" || name[0] == '.') continue;
        fs::create_symlink(entry.path(), scratch / name);
    }
    for (const auto& entry : fs::directory_iterator(fs::path(content) / "data"))
        fs::create_symlink(entry.path(), scratch / "data" / entry.path().filename());
    plat_set_game_folder(scratch.string());
    struct Play {
        int row;
        u32 save_frame;
    };
    const Play plays[] = {{0, 450}, {0, 650}, {1, 1200}, {0, 2000}};
    for (const Play& play : plays) {
        std::string journal = "1 move 230 355\n";
        for (u32 frame = 10; frame + 20 < play.save_frame; frame += 6) {
            if (frame == 400) journal += "400 move 100 " + std::to_string(355 + 26 * play.row) + "\n";
            journal += std::to_string(frame) + " press left\n" + std::to_string(frame + 2) + " release left\n";
        }
        journal += std::to_string(play.save_frame) + " key down HOME\n" + std::to_string(play.save_frame + 1) + " key up HOME\n";
        HeadlessConfig config;
        std::string error;
        if (!headless_parse_journal(journal, config.events, error)) {
            std::fprintf(stderr, "vt_fuzz_seeds: journal: %s\n", error.c_str());
            std::exit(1);
        }
        config.frame_limit = play.save_frame + 10;
        config.capture_sound = false;
        headless_configure(config);
        g_quick_slot_valid = 0;
        app_run();
        const std::string name = "demo_frame" + std::to_string(play.save_frame);
        if (g_quick_slot_valid == 1) put_record(name + "_quick", g_quick_slot);
        if (g_rollback_count > 0) {
            const GameState& snapshot = g_rollback_ring[g_rollback_count - 1];
            put_record(name + "_rollback", snapshot);
            if (play.save_frame == 1200) {  // one set is enough
                put_near_misses(name, snapshot);
                put_stack_and_page_records(snapshot);
            }
        }
    }
    plat_set_game_folder("");
    fs::remove_all(scratch);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vt_fuzz_seeds <demo content folder> <seed folder>\n");
        return 2;
    }
    g_out = fs::absolute(argv[2]);
    fs::remove_all(g_out);
    demo_entries(fs::absolute(argv[1]).string());
    tool_pictures();
    tool_tables();
    tool_anims();
    tool_sounds();
    tool_blocks();
    game_files(g_out / ".scratch");
    demo_saves(fs::absolute(argv[1]).string(), g_out / ".demo");
    std::printf("vt_fuzz_seeds: %d seeds in %s\n", g_written, g_out.c_str());
    return 0;
}
