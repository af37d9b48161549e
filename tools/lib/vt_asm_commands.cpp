// The assembler's command list: operand words and effects beside the opcode table.
#include "vt_asm_commands.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "script/vm_command_table.h"

namespace {

// Adjacent string literals join, so "PICTURE" TAIL_WORDS becomes "PICTURE TRANSITION MS". The
// macro is undefined right after the table, so it reaches no other code.
#define TAIL_WORDS " TRANSITION MS"

// One entry per command of the opcode table (the codes that do nothing aside);
// the assembler's tests hold the two tables together.
constexpr CommandHelp kCommandHelp[] = {
    {"code_error", "", "stops the script with a code error"},
    {"set_voice", "", "the next voice of a speaker row, or of the next speaker without a row"},
    {"choice_add", "@LABEL TEXT LABEL", "adds a choice that jumps to the label when picked"},
    {"bg", "PICTURE" TAIL_WORDS, "changes the background; the characters go"},
    {"black", "", "clears every picture and turns the screen black"},
    {"call", "", "calls a label or a script; return comes back"},
    {"bg_noplates", "PICTURE" TAIL_WORDS, "as bg, then clears both plates"},
    {"chars_hide", "TRANSITION MS", "hides all three characters"},
    {"char1", "PICTURE" TAIL_WORDS, "shows character 1 (centre)"},
    {"screen_effect", "KIND COUNT LENGTH", "flash, shake or overlay picture"},
    {"else", "", "skips to after the next endif"},
    {"endif", "", "ends an if; does nothing"},
    {"fade_in", "MS", "fades in from black"},
    {"fade_out", "MS", "fades out to black; the message window goes"},
    {"scene_clear", "COVER MS", "covers the scene; characters and background go"},
    {"wait", "MS", "waits; the player cannot cut it short"},
    {"if", "CONDITION", "when the condition is 0, skips past its else or endif"},
    {"jump", "", "jumps to a label or a script"},
    {"wait_input", "", "waits for a key, button or click"},
    {"char2", "PICTURE" TAIL_WORDS, "shows character 2 (left)"},
    {"movie", "NUMBER", "plays the movie MOV00001.MPG (the number is not used)"},
    {"bgm", "MUSIC", "plays BGMnnnnn, looping"},
    {"se1", "EFFECT LOOP", "plays sound effect _SEnnnnn on channel 1; sel 1 loops, none or sel 2 plays once"},
    {"end", "", "back to the title after this line"},
    {"return", "", "returns from a call"},
    {"char3", "PICTURE" TAIL_WORDS, "shows character 3 (right)"},
    {"choice", "", "shows the choices added and jumps to the pick"},
    {"plate_grid", "GROUP INDEX", "draws the grid plate"},
    {"let", "VARIABLE VALUE", "assigns; a value below 0 is stored as 0 above index 20"},
    {"set", "VARIABLE VALUE", "assigns the value as it is"},
    {"store_text", "TEXT", "keeps a text in the game record"},
    {"plate_fixed", "NUMBER", "draws the fixed plate (the number is not used)"},
    {"bgm_stop", "MS", "stops the BGM, or fades it out over MS"},
    {"se1_stop", "", "stops sound-effect channel 1"},
    {"wait_click", "MS", "waits; the player can cut it short"},
    {"plate2_clear", "VALUE", "clears the grid plate when the value is 2"},
    {"window_hide", "", "hides the message text and the button bar"},
    {"plate1_clear", "VALUE", "clears the fixed plate when the value is 2"},
    {"add", "VARIABLE AMOUNT", "adds, staying inside the variable's range"},
    {"char2_hide", "TRANSITION MS", "hides character 2"},
    {"char3_hide", "TRANSITION MS", "hides character 3"},
    {"char1_hide", "TRANSITION MS", "hides character 1"},
    {"char1_at", "PICTURE X Y" TAIL_WORDS, "character 1 at x, y"},
    {"char2_at", "PICTURE X Y" TAIL_WORDS, "character 2 at x, y"},
    {"char3_at", "PICTURE X Y" TAIL_WORDS, "character 3 at x, y"},
    {"chars", "PICTURE2 PICTURE1 PICTURE3" TAIL_WORDS, "all three characters at once (above 32767: none)"},
    {"char1_hide_b", "TRANSITION MS", "as char1_hide"},
    {"char2_hide_b", "TRANSITION MS", "as char2_hide"},
    {"char3_hide_b", "TRANSITION MS", "as char3_hide"},
    {"char1_w384", "PICTURE UNUSED ANIMATED" TAIL_WORDS, "character 1, a picture 384 wide"},
    {"char2_w384", "PICTURE UNUSED ANIMATED" TAIL_WORDS, "character 2, a picture 384 wide"},
    {"char3_w384", "PICTURE UNUSED ANIMATED" TAIL_WORDS, "character 3, a picture 384 wide"},
    {"char1_w512", "PICTURE UNUSED ANIMATED" TAIL_WORDS, "character 1, a picture 512 wide"},
    {"char2_w512", "PICTURE UNUSED ANIMATED" TAIL_WORDS, "character 2, a picture 512 wide"},
    {"char3_w512", "PICTURE UNUSED ANIMATED" TAIL_WORDS, "character 3, a picture 512 wide"},
    {"char1_w640", "PICTURE ANIMATED" TAIL_WORDS, "character 1, a picture 640 wide"},
    {"char2_w640", "PICTURE ANIMATED" TAIL_WORDS, "character 2, a picture 640 wide"},
    {"char3_w640", "PICTURE ANIMATED" TAIL_WORDS, "character 3, a picture 640 wide"},
    {"chars_w384", "PICTURE2 UNUSED PICTURE1 UNUSED PICTURE3 UNUSED ANIMATED" TAIL_WORDS,
     "all three characters, pictures 384 wide"},
    {"chars_w512", "PICTURE2 UNUSED PICTURE1 UNUSED PICTURE3 UNUSED ANIMATED" TAIL_WORDS,
     "all three characters, pictures 512 wide"},
    {"filter_none", "", "pictures loaded from now on: no colour filter"},
    {"filter_grey", "", "pictures loaded from now on: grey"},
    {"filter_sepia", "", "pictures loaded from now on: sepia"},
    {"filter_negative", "", "pictures loaded from now on: negative"},
    {"char1_xy384", "PICTURE UNUSED X Y ANIMATED" TAIL_WORDS, "character 1, 384 wide, at x, y"},
    {"char2_xy384", "PICTURE UNUSED X Y ANIMATED" TAIL_WORDS, "character 2, 384 wide, at x, y"},
    {"char3_xy384", "PICTURE UNUSED X Y ANIMATED" TAIL_WORDS, "character 3, 384 wide, at x, y"},
    {"char1_xy512", "PICTURE UNUSED X Y ANIMATED" TAIL_WORDS, "character 1, 512 wide, at x, y"},
    {"char2_xy512", "PICTURE UNUSED X Y ANIMATED" TAIL_WORDS, "character 2, 512 wide, at x, y"},
    {"char3_xy512", "PICTURE UNUSED X Y ANIMATED" TAIL_WORDS, "character 3, 512 wide, at x, y"},
    {"char1_xy640", "PICTURE X Y ANIMATED" TAIL_WORDS, "character 1, 640 wide, at x, y"},
    {"char2_xy640", "PICTURE X Y ANIMATED" TAIL_WORDS, "character 2, 640 wide, at x, y"},
    {"char3_xy640", "PICTURE X Y ANIMATED" TAIL_WORDS, "character 3, 640 wide, at x, y"},
    {"random", "VARIABLE N", "a random number from 0 to N - 1"},
    {"fs_begin", "", "full-screen text on"},
    {"fs_end", "", "full-screen text off"},
    {"fs_newline", "LINES", "moves the full-screen text down (1 line without a number)"},
    {"fs_page", "", "starts a new full-screen page"},
    {"fs_wait", "ICON", "waits for the player in full-screen text"},
    {"fs_center_on", "", "centres full-screen lines"},
    {"fs_center_off", "", "full-screen lines start on the left"},
    {"bgm_fadein", "MUSIC MS", "plays a BGM, fading in"},
    {"se1_fadein", "EFFECT MS LOOP", "a sound effect on channel 1, fading in"},
    {"se1_fadeout", "MS", "fades out or stops channel 1"},
    {"se0", "EFFECT LOOP", "plays a sound effect on channel 0; sel 1 loops, none or sel 2 plays once"},
    {"se0_stop", "", "stops sound-effect channel 0"},
    {"se0_fadein", "EFFECT MS LOOP", "a sound effect on channel 0, fading in"},
    {"se0_fadeout", "MS", "fades out or stops channel 0"},
    {"se_stop_all", "", "stops both sound-effect channels"},
    {"se1_wait", "", "waits for channel 1 to end"},
    {"se0_wait", "", "waits for channel 0 to end"},
    {"se_wait_both", "", "waits for both sound-effect channels to end"},
    {"lipsync", "SLOT1 SLOT2 SLOT3 MS", "moves the mouths of the flagged characters with the next voice"},
    {"particles_a", "KIND", "starts particle effect A"},
    {"particles_a_stop", "HOW", "stops particle effect A"},
    {"particles_bc", "EFFECT KIND", "starts particle effect B or C"},
    {"particles_bc_stop", "HOW", "stops particle effect B or C"},
    {"slideshow", "", "the closing slideshow"},
};

#undef TAIL_WORDS

// The fixed-form letters take no word: a call target and a voice.
const char* fixed_form(char letter) {
    // A call target ('c') and a voice ('r') are written in a fixed form and use no word from
    // operand_words. This is why "call", "jump" and "set_voice" have empty operand words in the
    // table.
    if (letter == 'c') return "@LABEL | SCRIPT [, @LABEL]";
    if (letter == 'r') return "[row SPEAKER,] VOICE";
    // Null tells vt_command_operands to read the next word from the help entry for this letter.
    return nullptr;
}

// Letters 'o', 's' and 'l' are shown inside brackets. A bracket stays open until a letter that is
// not joined to the one before it by '+'.
bool is_optional(char letter) { return letter == 'o' || letter == 's' || letter == 'l'; }

// Gives the written form of one operand. 't' becomes a quoted text, 's' becomes "sel WORD", 'l'
// becomes "@WORD", and every other letter is the bare word (for example 's' with TRANSITION gives
// "sel TRANSITION").
std::string written_operand(char letter, const std::string& word) {
    switch (letter) {
    case 't': return "\"" + word + "\"";
    case 's': return "sel " + word;
    case 'l': return "@" + word;
    default: return word;
    }
}

// Entries whose name starts with "nop_" get no line of their own; vt_command_list gathers them
// into one closing line.
bool is_nop(const CommandEntry& entry) { return std::strncmp(entry.name, "nop_", 4) == 0; }

// vt_command_list prints this text first. Its last blank line separates it from the table.
const char kLegend[] =
    "vt_asm commands, by opcode. Operands are separated by commas; [ ] is optional, and one\n"
    "inside another is read only after the outer one. Any value may be a number, v[i], s[i]\n"
    "or an expression. PICTURE n is VISnnnnn (bg 1001 shows VIS01001), MUSIC n BGMnnnnn,\n"
    "EFFECT n _SEnnnnn, VOICE n VCEnnnnn; MS is milliseconds; ANIMATED 1 uses the ANM entry\n"
    "of the picture's number. TRANSITION: 200 crossfade, 207-210 soft wipes (from the left,\n"
    "right, top, bottom), 230-233 blinds, 234-237 strips; none or another number: a cut.\n"
    "COVER: 201 a white box, 230-237 picture 60029 brought in, else a black box.\n\n";

}  // namespace

// Looks up an entry by exact name with a linear scan. Null comes back when no entry matches, and
// vt_command_list then prints empty operands and an empty effect.
const CommandHelp* vt_command_help(const char* name) {
    for (const CommandHelp& help : kCommandHelp)
        if (std::strcmp(help.name, name) == 0) return &help;
    return nullptr;
}

// Walks the shape one letter at a time. Tracing "vs+o" with "PICTURE TRANSITION MS": 'v' writes
// "PICTURE"; 's' closes no bracket and appends " [, sel TRANSITION" (open 1); '+' marks the next
// letter as nested; 'o' keeps the bracket and appends " [, MS" (open 2); the end adds "]]".
std::string vt_command_operands(const char* shape, const char* operand_words) {
    // The words are used in order, one per letter that has no fixed form. If the words run out,
    // the fresh word stays empty and only its prefix or quotes are written.
    std::istringstream words(operand_words);
    std::string out;
    // The number of brackets opened and not yet closed. They are all closed before the next letter
    // that is not nested, and again at the end.
    int open = 0;
    // Set by '+' for exactly one letter, so that letter lands inside the brackets still open
    // instead of after them.
    bool nested = false;
    for (const char* p = shape; *p != '\0'; ++p) {
        if (*p == '+') {
            nested = true;
            continue;
        }
        // A letter not joined by '+' first closes every open bracket. So "ss" with A B gives "[sel
        // A] [, sel B]", not one bracket inside the other.
        if (!nested) out.append(static_cast<size_t>(open), ']');
        if (!nested) open = 0;
        nested = false;
        std::string word;
        // A fixed-form letter takes no word, so the stream keeps its place for the letters after
        // it.
        const char* fixed = fixed_form(*p);
        if (fixed == nullptr) words >> word;
        const std::string body = fixed != nullptr ? fixed : written_operand(*p, word);
        // Commas go only between operands. When the first operand is optional, its "[" has no
        // comma and no space before it.
        const std::string comma = out.empty() ? "" : ", ";
        if (is_optional(*p)) {
            out += (out.empty() ? "[" : " [") + comma + body;
            ++open;
        } else {
            out += comma + body;
        }
    }
    // Closes any brackets left open by the last optional letters.
    out.append(static_cast<size_t>(open), ']');
    return out;
}

// Goes through g_opcode_table in its own order. Each command line holds the opcode, the name and
// the operands, padded to line up, followed by the effect.
std::string vt_command_list() {
    std::ostringstream out;
    out << kLegend;
    std::string nops;
    for (const CommandEntry& entry : g_opcode_table) {
        if (is_nop(entry)) {
            nops += std::string(nops.empty() ? "" : " ") + entry.name;
            continue;
        }
        const CommandHelp* help = vt_command_help(entry.name);
        char opcode[8];
        // "%3d " right-aligns the opcode in three columns, so opcode 5 is written as "  5 ".
        std::snprintf(opcode, sizeof opcode, "%3d ", entry.opcode);
        std::string line = std::string(opcode) + entry.name + " " +
                           vt_command_operands(entry.operands, help != nullptr ? help->operand_words : "");
        // Pads to 56 columns so the effects start in one column. A longer line is not cut; it just
        // runs on before the two spaces.
        if (line.size() < 56) line.append(56 - line.size(), ' ');
        out << line << "  " << (help != nullptr ? help->effect : "") << "\n";
    }
    // The nop names go out last, space-separated on one line.
    out << "\nThese do nothing and take no operand (op N writes any code 0-255):\n" << nops << "\n";
    return out.str();
}
