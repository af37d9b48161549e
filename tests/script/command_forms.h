// One line of each operand form of every command that reads operands: the
// walk's suite reads them as the walk does, the command reads suite runs each
// through its handler, so the two are held to the same forms. And the forms
// made from each command's operand shape in the command table, which the
// command reads suite runs with what may follow them.
#pragma once

#include <string>
#include <vector>

#include "script/vm_command_table.h"

namespace vt_test {

inline constexpr const char* kCommandForms[] = {
    "set_voice row 2, 15", "set_voice 15", "set_voice 3 + 4",
    "choice_add @x, \"あ\"", "choice_add 0, \"あ\", @x", "choice_add @x, \"あい\", @x",
    "bg 5", "bg 5, sel 200", "bg 5, sel 200, 300", "bg_noplates 5, sel 207, 20",
    "call @x", "call 2", "call 2, @x", "call v[3] + 1, @x", "jump @x", "jump 2", "jump 2, @x",
    "chars_hide", "chars_hide sel 200, 40", "char1 5", "char2 5, sel 200", "char3 5, sel 200, 40",
    "screen_effect 221", "screen_effect 221, 3", "screen_effect 221, 3, 50",
    "fade_in", "fade_in 40", "fade_out 200", "scene_clear", "scene_clear sel 201", "scene_clear sel 201, 300",
    "scene_clear 300", "wait", "wait 100", "wait_click 100 * 2", "if v[1] == 2", "if 1",
    "movie 1", "bgm 3", "se1 3", "se1 3, sel 1", "plate_grid 1, 2", "let v[1], 2", "let s[2], v[3] * (4 + 5)",
    "set v[1], -1", "add v[30], 2", "random v[2], 10", "store_text \"あい\"", "plate_fixed 9", "bgm_stop",
    "bgm_stop 500", "plate2_clear 1", "plate1_clear 2", "char2_hide sel 200", "char3_hide", "char1_hide sel 200, 20",
    "char1_at 5, 10, 20, sel 201", "char2_at 5, 1, 2", "char3_at 5, 1, 2, sel 200, 30", "chars 1, 2, 3",
    "chars 1, 2, 3, sel 200, 20", "char1_hide_b", "char2_hide_b sel 200", "char3_hide_b sel 200, 20",
    "char1_w384 1, 0, 1, sel 200, 17", "char2_w384 1, 0, 1", "char3_w384 1, 0, 1", "char1_w512 1, 0, 0",
    "char2_w512 1, 0, 0", "char3_w512 1, 0, 0", "char1_w640 1, 1", "char2_w640 1, 1, sel 200", "char3_w640 1, 0",
    "chars_w384 1, 0, 2, 0, 3, 0, 1", "chars_w512 1, 0, 2, 0, 3, 0, 0, sel 200", "char1_xy384 1, 0, 10, 20, 1",
    "char2_xy384 1, 0, 10, 20, 1", "char3_xy384 1, 0, 10, 20, 1", "char1_xy512 1, 0, 10, 20, 0",
    "char2_xy512 1, 0, 10, 20, 0", "char3_xy512 1, 0, 10, 20, 0, sel 200, 40", "char1_xy640 1, 10, 20, 1, sel 200",
    "char2_xy640 1, 10, 20, 1", "char3_xy640 1, 10, 20, 0", "fs_newline", "fs_newline 2", "fs_wait", "fs_wait 3",
    "bgm_fadein 2", "bgm_fadein 2, 100", "se1_fadein 3, 100", "se1_fadein 3, 100, sel 1", "se1_fadeout",
    "se1_fadeout 100", "se0 3", "se0 3, sel 1", "se0_fadein 3, 100, sel 1", "se0_fadeout 100", "se0_fadeout",
    "lipsync 1, 0, 1", "lipsync 1, 0, 1, 100", "particles_a 238", "particles_a_stop 239", "particles_bc 241, 238",
    "particles_bc_stop 240",
};

namespace shape_forms {

using Operands = std::vector<std::string>;

// The ways one letter of a shape is written (CommandEntry::operands), a value
// as `value`; @x is the label right after the form.
inline std::vector<Operands> ways_of(char letter, const std::string& value) {
    switch (letter) {
        case 'v': return {{value}};
        case 'x': return {{"v[1]"}};
        case 't': return {{"\"あ\""}};
        case 'o': return {{"3"}};
        case 's': return {{"sel 200"}};
        case 'l': return {{"@x"}};
        case 'c': return {{"@x"}, {"2"}, {"2", "@x"}};
        case 'r': return {{"row 2", "15"}, {"15"}};
        default: return {};
    }
}

inline bool is_optional(char letter) { return letter == 'o' || letter == 's' || letter == 'l'; }

// Every way the rest of `shape` is written after `written`; `optional_read`:
// whether the last optional part was written, which a part marked '+' needs.
inline void expand(const char* shape, const std::string& value, bool optional_read, const Operands& written,
                   std::vector<Operands>& out) {
    if (*shape == 0) {
        out.push_back(written);
        return;
    }
    const bool needs_optional = *shape == '+';
    if (needs_optional && shape[1] == 0) return;  // a shape the walk refuses: no form
    const char letter = needs_optional ? shape[1] : shape[0];
    const char* rest = needs_optional ? shape + 2 : shape + 1;
    if (needs_optional && !optional_read) return expand(rest, value, false, written, out);
    if (is_optional(letter)) expand(rest, value, false, written, out);
    for (const Operands& way : ways_of(letter, value)) {
        Operands longer = written;
        longer.insert(longer.end(), way.begin(), way.end());
        expand(rest, value, is_optional(letter) ? true : optional_read, longer, out);
    }
}

}  // namespace shape_forms

// Every form of the command's operand shape, each optional part written and
// left out (a part looked for only after an optional one, only with it).
inline std::vector<std::string> forms_of_shape(const CommandEntry& entry) {
    // A choice's value is its target, a label unless one follows its text.
    const std::string value = std::string(entry.name) == "choice_add" ? "@x" : "1";
    std::vector<shape_forms::Operands> ways;
    shape_forms::expand(entry.operands, value, true, {}, ways);
    std::vector<std::string> forms;
    for (const shape_forms::Operands& operands : ways) {
        std::string form = entry.name;
        for (size_t i = 0; i < operands.size(); ++i) form += (i == 0 ? " " : ", ") + operands[i];
        forms.push_back(form);
    }
    return forms;
}

}  // namespace vt_test
