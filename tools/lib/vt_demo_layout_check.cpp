// The character layout check: the scripts' character commands read from their
// byte code, the pictures' widths from their TX or TIM2 headers.
#include "vt_demo_layout_check.h"

#include <map>
#include <optional>

#include "script/vm_interp.h"
#include "script/vm_script_walk.h"
#include "vt_asm.h"

namespace vt_tools {

namespace {

constexpr int kFullWidth = 640;

// What a character command does with its operands.
enum class Form {
    single,       // picture first; shown in one slot at a layout width
    move_or_show, // picture, x, y: moves the slot's picture when it already shows it, else shows it 640 wide
    three_plain,  // left, centre, right pictures at 640
    three_narrow, // left, ignored, centre, ignored, right, ignored at the width
    hide,         // empties one slot
    clear_all,    // empties every slot (hiding them all, or a new background)
};

struct CharCommand {
    const char* name;
    Form form;
    int slot;   // 1 centre, 2 left, 3 right (0 for the three-slot forms)
    int width;  // the layout width
};

constexpr CharCommand kCommands[] = {
    {"char1", Form::single, 1, 640},         {"char2", Form::single, 2, 640},         {"char3", Form::single, 3, 640},
    {"char1_w384", Form::single, 1, 384},    {"char2_w384", Form::single, 2, 384},    {"char3_w384", Form::single, 3, 384},
    {"char1_w512", Form::single, 1, 512},    {"char2_w512", Form::single, 2, 512},    {"char3_w512", Form::single, 3, 512},
    {"char1_w640", Form::single, 1, 640},    {"char2_w640", Form::single, 2, 640},    {"char3_w640", Form::single, 3, 640},
    {"char1_xy384", Form::single, 1, 384},   {"char2_xy384", Form::single, 2, 384},   {"char3_xy384", Form::single, 3, 384},
    {"char1_xy512", Form::single, 1, 512},   {"char2_xy512", Form::single, 2, 512},   {"char3_xy512", Form::single, 3, 512},
    {"char1_xy640", Form::single, 1, 640},   {"char2_xy640", Form::single, 2, 640},   {"char3_xy640", Form::single, 3, 640},
    {"char1_at", Form::move_or_show, 1, 640}, {"char2_at", Form::move_or_show, 2, 640}, {"char3_at", Form::move_or_show, 3, 640},
    {"chars", Form::three_plain, 0, 640},    {"chars_w384", Form::three_narrow, 0, 384}, {"chars_w512", Form::three_narrow, 0, 512},
    {"char1_hide", Form::hide, 1, 0},        {"char2_hide", Form::hide, 2, 0},        {"char3_hide", Form::hide, 3, 0},
    {"char1_hide_b", Form::hide, 1, 0},      {"char2_hide_b", Form::hide, 2, 0},      {"char3_hide_b", Form::hide, 3, 0},
    {"chars_hide", Form::clear_all, 0, 0},   {"bg", Form::clear_all, 0, 0},           {"scene_clear", Form::clear_all, 0, 0},
};

const CharCommand* command_of(int opcode) {
    for (const CharCommand& command : kCommands)
        if (vt_opcode_by_name(command.name) == opcode) return &command;
    return nullptr;
}

int read_u16(const std::vector<u8>& data, size_t at) { return data[at] | data[at + 1] << 8; }

// The width a picture's tiles cover, or nothing when it is neither TX nor TIM2.
std::optional<int> picture_width(const std::vector<u8>& data) {
    if (data.size() >= 16 && data[0] == 'T' && data[1] == 'X') return read_u16(data, 2) * 256;
    if (data.size() >= 64 && data[0] == 'T' && data[1] == 'I') return read_u16(data, 36);
    return std::nullopt;
}

// One command as the walk found it: its opcode and its operands, when every one
// is a single constant (selectors and speaker rows are left out).
struct Step {
    int opcode;
    std::vector<int> operands;
    bool constant;
};

// The script's commands in byte order, each with the operands its handler
// reads, as the interpreter walks the script.
std::vector<Step> commands_of(const std::vector<u8>& code) {
    std::vector<Step> steps;
    const u32 size = static_cast<u32>(code.size());
    for (const u32 at : vm_unit_starts(code.data(), size)) {
        if (code[at] != TOKEN_COMMAND) continue;
        Step step{code[at + 1], {}, true};
        const u32 end = vm_unit_end(code.data(), size, at);
        for (u32 token = at + 4; token < end; token += 4) {
            const u8 kind = code[token];
            if (kind == TOKEN_NAME_TEXT || kind == TOKEN_MESSAGE_TEXT) break;  // no character command has a text
            if (kind == TOKEN_IMMEDIATE) step.operands.push_back(static_cast<s16>(read_u16(code, token + 2)));
            else if (kind != TOKEN_SELECTOR && kind != TOKEN_SPEAKER_ROW) step.constant = false;
        }
        steps.push_back(step);
    }
    return steps;
}

class ScriptCheck {
public:
    ScriptCheck(int script, const std::map<int, int>& widths, std::string& error)
        : script_(script), widths_(widths), error_(error) {}

    bool run(const std::vector<u8>& code) {
        for (const Step& step : commands_of(code)) {
            const CharCommand* command = command_of(step.opcode);
            if (command == nullptr) continue;
            if (!step.constant) {
                forget_all();  // what such a command shows is known only when it runs
                continue;
            }
            if (!apply(*command, step.operands)) return false;
        }
        return true;
    }

private:
    bool apply(const CharCommand& command, const std::vector<int>& operands) {
        auto operand = [&](size_t i) { return i < operands.size() ? operands[i] : 0; };
        constexpr int kLeftCentreRight[3] = {2, 1, 3};
        switch (command.form) {
            case Form::single:
                return show(command, command.slot, operand(0), command.width);
            case Form::move_or_show:
                if (shown_[command.slot] == operand(0)) return true;  // a move keeps its layout
                return show(command, command.slot, operand(0), kFullWidth);
            case Form::three_plain:
            case Form::three_narrow:
                for (int k = 0; k < 3; ++k) {
                    const int picture = operand(command.form == Form::three_plain ? k : 2 * k);
                    if (picture > 0 && !show(command, kLeftCentreRight[k], picture, command.width)) return false;
                    if (picture < 0) shown_[kLeftCentreRight[k]] = 0;
                }
                return true;
            case Form::hide:
                shown_[command.slot] = 0;
                return true;
            case Form::clear_all:
                forget_all();
                return true;
        }
        return true;
    }

    bool show(const CharCommand& command, int slot, int picture, int layout) {
        shown_[slot] = picture;
        auto found = widths_.find(picture);
        const std::string where = "script " + std::to_string(script_) + ", " + command.name + " " + std::to_string(picture);
        if (found == widths_.end()) {
            error_ = where + ": no such picture";
            return false;
        }
        if (found->second < layout) {
            error_ = where + ": the picture is " + std::to_string(found->second) + " wide, shown at the " +
                     std::to_string(layout) + " layout";
            return false;
        }
        return true;
    }

    void forget_all() { shown_[1] = shown_[2] = shown_[3] = 0; }

    int script_;
    const std::map<int, int>& widths_;
    std::string& error_;
    int shown_[4] = {};  // by slot, the picture the walk last showed there
};

}  // namespace

bool check_character_layouts(const std::vector<PackEntry>& entries, std::string& error) {
    std::map<int, int> widths;
    for (const PackEntry& entry : entries)
        if (entry.type == 1)
            if (std::optional<int> width = picture_width(entry.data)) widths[entry.number] = *width;
    for (const PackEntry& entry : entries)
        if (entry.type == 0 && !ScriptCheck(entry.number, widths, error).run(entry.data)) return false;
    return true;
}

}  // namespace vt_tools
