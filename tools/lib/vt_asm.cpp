// The script assembler: one line per command or unit, two passes for labels.
#include "vt_asm.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "plat_text.h"
#include "script/vm_command_table.h"
#include "script/vm_game_state.h"
#include "script/vm_interp.h"
#include "script/vm_operand.h"
#include "vt_text_check.h"

namespace {

// label_def is a word ending in ':' at the start of a line or after another label; id_assign is
// "id=" but not "id==".
enum class Tok { word, number, text, label_ref, variable, op, comma, label_def, id_assign };

// One lexical item of a line, made by LineReader and consumed by LineAssembler; which fields
// matter depends on type.
struct Token {
    Tok type = Tok::word;
    std::string text;   // word, label name; Shift-JIS bytes of a text
    std::vector<bool> escaped;  // per byte of a text: written as \xHH
    long value = 0;     // number, variable index, label script (-1: this one)
    u8 kind = 0;        // operator or variable token kind
};

// A label unit written with a zero target, patched by resolve once every label of the set is
// known.
struct Fixup {
    size_t offset;      // where the label token starts
    int script;         // -1 for the script being assembled
    std::string name;
    int line;
};

// One script under assembly: its output bytes, each label's byte offset at its definition, and the
// label units still waiting for resolve.
struct Script {
    std::vector<u8> bytes;
    std::map<std::string, u32> labels;
    std::vector<Fixup> fixups;
};

struct OperatorSpelling {
    const char* text;
    u8 kind;
};
// Longest spellings first, so that ">=" is not read as ">".
constexpr OperatorSpelling kOperators[] = {
    {"&&", TOKEN_AND},      {"||", TOKEN_OR},    {">=", TOKEN_AT_LEAST}, {"<=", TOKEN_AT_MOST},
    {"==", TOKEN_EQUAL},    {"!=", TOKEN_NOT_EQUAL}, {">", TOKEN_GREATER}, {"<", TOKEN_LESS},
    {"+", TOKEN_PLUS},      {"-", TOKEN_MINUS},  {"*", TOKEN_TIMES},     {"/", TOKEN_DIVIDE},
    {"(", TOKEN_OPEN_PAREN}, {")", TOKEN_CLOSE_PAREN},
};

bool is_ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool is_ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// A leading 0x or 0X with more after it selects base 16, otherwise base 10, so "010" is ten. The
// number counts only if strtol used up the whole text: "12ab" and "0x" alone both fail.
bool parse_number(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    int base = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 16 : 10;
    value = std::strtol(text.c_str(), &end, base);
    return *end == 0;
}

class LineReader {
public:
    LineReader(const std::string& line, std::string& error) : line_(line), error_(error) {}

    // The first token, or any token after a label definition, is read as a line start, so "a: b:
    // wait" defines two labels while in "wait x:" the ':' is an unexpected character.
    bool read(std::vector<Token>& tokens) {
        while (skip_space()) {
            Token token;
            if (!read_one(token, tokens.empty() || tokens.back().type == Tok::label_def)) return false;
            tokens.push_back(token);
        }
        return true;
    }

private:
    // False at the end of the line or at '#' or ';', which begin a comment running to its end; a
    // quote's contents are read by read_text, so these characters inside a text do not cut it.
    bool skip_space() {
        while (at_ < line_.size() && std::isspace(static_cast<unsigned char>(line_[at_])) != 0) ++at_;
        return at_ < line_.size() && line_[at_] != '#' && line_[at_] != ';';
    }

    bool fail(const std::string& message) {
        error_ = message;
        return false;
    }

    std::string read_word() {
        size_t start = at_;
        while (at_ < line_.size() && is_ident_char(line_[at_])) ++at_;
        return line_.substr(start, at_ - start);
    }

    // Checks run in this order: "v[" and "s[" are tested before identifiers, so v[3] is a variable
    // while "var" stays a word.
    bool read_one(Token& token, bool line_start) {
        char c = line_[at_];
        if (c == '"') return read_text(token);
        if (c == ',') {
            ++at_;
            token.type = Tok::comma;
            return true;
        }
        if (c == '@') return read_label_ref(token);
        if ((c == 'v' || c == 's') && at_ + 1 < line_.size() && line_[at_ + 1] == '[') return read_variable(token);
        // read_word also takes letters, so digits run into any following letters and "12ab" is
        // reported as a bad number rather than split in two.
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            std::string digits = read_word();
            token.type = Tok::number;
            if (!parse_number(digits, token.value)) return fail("bad number '" + digits + "'");
            return true;
        }
        if (is_ident_start(c)) {
            token.text = read_word();
            token.type = Tok::word;
            // "id=5" becomes id_assign then number 5, whereas "id==5" stays the word id followed
            // by the operator "==".
            if (at_ < line_.size() && line_[at_] == ':' && line_start) {
                ++at_;
                token.type = Tok::label_def;
            } else if (token.text == "id" && at_ < line_.size() && line_[at_] == '=' &&
                       (at_ + 1 >= line_.size() || line_[at_ + 1] != '=')) {
                ++at_;
                token.type = Tok::id_assign;
            }
            return true;
        }
        // The first spelling that matches wins, which is why kOperators lists two-character
        // spellings first.
        for (const OperatorSpelling& op : kOperators) {
            if (line_.compare(at_, std::char_traits<char>::length(op.text), op.text) == 0) {
                at_ += std::char_traits<char>::length(op.text);
                token.type = Tok::op;
                token.kind = op.kind;
                token.text = op.text;
                return true;
            }
        }
        // These characters only begin two-character operators, so on their own they get a more
        // precise message.
        if (c == '|' || c == '&' || c == '=' || c == '!') return fail(std::string("lone '") + c + "'");
        return fail(std::string("unexpected character '") + c + "'");
    }

    // Plain characters gather as UTF-8 and convert to Shift-JIS in runs; each \xHH byte goes in
    // unconverted and is marked true in escaped, while converted bytes are marked false. For
    // "あ\x40" the result is the two Shift-JIS bytes of あ, flagged false, then 0x40, flagged true.
    bool read_text(Token& token) {
        ++at_;
        std::string sjis, utf8;
        auto flush = [&]() {
            std::string converted;
            if (!plat_utf8_to_sjis(utf8, converted)) return false;
            sjis += converted;
            token.escaped.resize(sjis.size(), false);
            utf8.clear();
            return true;
        };
        for (;;) {
            if (at_ >= line_.size()) return fail("text without its closing quote");
            char c = line_[at_++];
            if (c == '"') break;
            if (c != '\\') {
                utf8 += c;
                continue;
            }
            if (at_ >= line_.size()) return fail("text without its closing quote");
            char e = line_[at_++];
            if (e == 'x') {
                if (at_ + 2 > line_.size() || std::isxdigit(static_cast<unsigned char>(line_[at_])) == 0 ||
                    std::isxdigit(static_cast<unsigned char>(line_[at_ + 1])) == 0)
                    return fail("\\x needs two hex digits");
                // The pending run is converted before the escaped byte is appended, so the bytes
                // keep their source order and escaped stays the same length as sjis.
                if (!flush()) return fail("text has a character without a Shift-JIS form");
                sjis += static_cast<char>(std::strtol(line_.substr(at_, 2).c_str(), nullptr, 16));
                token.escaped.push_back(true);
                at_ += 2;
            } else if (e == '"' || e == '\\') {
                utf8 += e;
            } else {
                return fail(std::string("unknown escape \\") + e);
            }
        }
        if (!flush()) return fail("text has a character without a Shift-JIS form");
        token.type = Tok::text;
        token.text = sjis;
        return true;
    }

    // "@name" leaves value at -1, meaning this script; "@12:name" sets value to 12, which resolve
    // looks up among the other scripts of the set.
    bool read_label_ref(Token& token) {
        ++at_;
        token.type = Tok::label_ref;
        token.value = -1;
        if (at_ < line_.size() && std::isdigit(static_cast<unsigned char>(line_[at_])) != 0) {
            std::string digits = read_word();
            if (!parse_number(digits, token.value) || at_ >= line_.size() || line_[at_] != ':')
                return fail("label reference '@" + digits + "' needs the form @SCRIPT:name");
            ++at_;
        }
        if (at_ >= line_.size() || !is_ident_start(line_[at_])) return fail("'@' needs a label name");
        token.text = read_word();
        return true;
    }

    // v[...] yields a game variable and s[...] a system variable; the index goes through
    // parse_number, so v[0x10] is index 16. Indexes run from 0 to kLastGameVarIndex, or to
    // kSystemVarCount - 1.
    bool read_variable(Token& token) {
        token.type = Tok::variable;
        token.kind = line_[at_] == 'v' ? TOKEN_GAME_VAR : TOKEN_SYSTEM_VAR;
        at_ += 2;
        size_t close = line_.find(']', at_);
        if (close == std::string::npos) return fail("variable without ']'");
        std::string digits = line_.substr(at_, close - at_);
        at_ = close + 1;
        if (!parse_number(digits, token.value)) return fail("bad variable index '" + digits + "'");
        long last = token.kind == TOKEN_GAME_VAR ? kLastGameVarIndex : kSystemVarCount - 1;
        if (token.value < 0 || token.value > last)
            return fail("variable index " + std::to_string(token.value) + " is outside 0-" + std::to_string(last));
        return true;
    }

    const std::string& line_;
    std::string& error_;
    size_t at_ = 0;
};

// " ('M')" for a printable byte, " (0xA9)" for another.
std::string describe_byte(char byte) {
    // Used in error messages so that a non-printable Shift-JIS byte shows as hex rather than as a
    // raw byte.
    char text[16];
    const u8 b = static_cast<u8>(byte);
    if (b >= 0x20 && b < 0x7F) std::snprintf(text, sizeof text, " ('%c')", byte);
    else std::snprintf(text, sizeof text, " (0x%02X)", b);
    return text;
}

// Every unit is four bytes: kind, one byte b1, then value low byte first, so value 0x1234 is
// written as 34 12.
void put_unit(std::vector<u8>& out, u8 kind, u8 b1, u16 value) {
    out.push_back(kind);
    out.push_back(b1);
    out.push_back(static_cast<u8>(value));
    out.push_back(static_cast<u8>(value >> 8));
}

class LineAssembler {
public:
    LineAssembler(Script& script, int line, std::string& error) : script_(script), line_(line), error_(error) {}

    // Leading label definitions take the current byte count as their offset; a line holding only
    // labels writes nothing.
    bool assemble(const std::vector<Token>& tokens) {
        size_t i = 0;
        for (; i < tokens.size() && tokens[i].type == Tok::label_def; ++i) {
            if (script_.labels.count(tokens[i].text) != 0) return fail("label '" + tokens[i].text + "' defined twice");
            // resolve stores label offsets in three bytes, so larger offsets cannot be
            // represented.
            if (script_.bytes.size() > 0xFFFFFF) return fail("label offset does not fit 24 bits");
            script_.labels[tokens[i].text] = static_cast<u32>(script_.bytes.size());
        }
        if (i == tokens.size()) return true;
        const Token& head = tokens[i++];
        if (head.type != Tok::word) return fail("a line starts with a command, 'name', 'msg', 'bytes' or a label");
        if (head.text == "name") return text_unit(tokens, i, TOKEN_NAME_TEXT, 0, TOKEN_NAME_END);
        if (head.text == "msg") {
            long id = 0;
            if (i >= tokens.size() || tokens[i].type != Tok::number) return fail("'msg' needs a message id");
            id = tokens[i++].value;
            if (id < 0 || id > 0xFFFF) return fail("message id outside 0-65535");
            return text_unit(tokens, i, TOKEN_MESSAGE_TEXT, static_cast<u16>(id), TOKEN_MESSAGE_END);
        }
        // "op N" writes a raw opcode number in 0-255; any other word must be a name in the command
        // table.
        long opcode = -1;
        if (head.text == "op") {
            if (i >= tokens.size() || tokens[i].type != Tok::number) return fail("'op' needs an opcode number");
            opcode = tokens[i++].value;
            if (opcode < 0 || opcode > 255) return fail("opcode outside 0-255");
        } else {
            opcode = vt_opcode_by_name(head.text);
            if (opcode < 0) return fail("unknown command '" + head.text + "'");
        }
        // The optional "id=N" directly after the command becomes the command unit's value; without
        // it the value is 0.
        long id = 0;
        if (i < tokens.size() && tokens[i].type == Tok::id_assign) {
            ++i;
            if (i >= tokens.size() || tokens[i].type != Tok::number) return fail("'id=' needs a number");
            id = tokens[i++].value;
            if (id < 0 || id > 0xFFFF) return fail("command id outside 0-65535");
        }
        // The command unit carries the opcode in b1; its operands follow as further units.
        put_unit(script_.bytes, TOKEN_COMMAND, static_cast<u8>(opcode), static_cast<u16>(id));
        return operands(tokens, i, takes_variable_first(opcode));
    }

private:
    bool fail(const std::string& message) {
        error_ = message;
        return false;
    }

    // The text must be the line's last token; the unit's value carries the message id, or 0 for a
    // name.
    bool text_unit(const std::vector<Token>& tokens, size_t i, u8 kind, u16 value, u8 end_kind) {
        if (i >= tokens.size() || tokens[i].type != Tok::text) return fail("a text in quotes is missing");
        if (i + 1 != tokens.size()) return fail("unexpected words after the text");
        put_unit(script_.bytes, kind, 0, value);
        return text_run(tokens[i], end_kind);
    }

    // The text, two NULs when its length is not a multiple of 4, then the end token.
    bool text_run(const Token& text, u8 end_kind) {
        const std::string& sjis = text.text;
        // The checks below step through the text two bytes at a time, one full-width character per
        // step.
        if (sjis.size() % 2 != 0) return fail("text has an odd number of Shift-JIS bytes (use full-width characters)");
        for (size_t k = 0; k < sjis.size(); k += 2) {
            u8 first = static_cast<u8>(sjis[k]);
            // Only the first byte of each pair is checked here: a NUL or an end-unit kind there
            // would be taken for the end of the text.
            if (first == 0 || first == TOKEN_NAME_END || first == TOKEN_MESSAGE_END)
                return fail("text byte " + std::to_string(k) + " would end the text early");
        }
        // The escaped flags are passed along so the check can tell \xHH bytes from converted
        // characters.
        const int unshowable = vt_first_unshowable_text_byte(sjis, text.escaped);
        if (unshowable >= 0)
            return fail("text byte " + std::to_string(unshowable) + describe_byte(sjis[static_cast<size_t>(unshowable)]) +
                        " is no full-width Shift-JIS character: the player would skip it (use full-width "
                        "characters; the text's own codes are || and cw cy cr cg cb)");
        script_.bytes.insert(script_.bytes.end(), sjis.begin(), sjis.end());
        // Keeps the end unit on a 4-byte boundary counted from the text's start: 6 text bytes get
        // 2 NULs to make 8, while 8 bytes get none.
        if (sjis.size() % 4 != 0) script_.bytes.insert(script_.bytes.end(), 2, 0);
        put_unit(script_.bytes, end_kind, 0, 0);
        return true;
    }

    // let, set, add and random read their first operand as one variable token, never as an expression.
    static bool takes_variable_first(long opcode) { return opcode == 47 || opcode == 49 || opcode == 78 || opcode == 114; }

    // Splits the tokens at commas into operands and writes each one in turn. Expression operands
    // lie back to back in the output with no separator, so one may follow another only if it
    // starts with a value or variable and the previous one ended with a value, variable or ')'.
    bool operands(const std::vector<Token>& tokens, size_t i, bool variable_first) {
        bool previous_expression = false;
        u8 previous_last = 0;
        int number = 0;
        while (i < tokens.size()) {
            size_t end = i;
            while (end < tokens.size() && tokens[end].type != Tok::comma) ++end;
            ++number;
            // A leading comma or two commas in a row leave an empty operand.
            if (end == i) return fail("operand " + std::to_string(number) + " is empty");
            std::vector<Token> part(tokens.begin() + static_cast<long>(i), tokens.begin() + static_cast<long>(end));
            u8 first = 0, last = 0;
            bool expression = false;
            if (number == 1 && variable_first) {
                if (part.size() != 1 || part[0].type != Tok::variable)
                    return fail("operand 1 must be one variable such as v[3] or s[3]");
            }
            if (!operand(part, number, expression, first, last)) return false;
            // That first operand is read as a single variable, so the next operand cannot merge
            // with it: "let v[3], -v[2]" is accepted even though the second operand starts with an
            // operator.
            if (number == 1 && variable_first) expression = false;
            // For example "1, -v[2]" fails because the output would read as 1 - v[2], and "v[1] +,
            // 2" fails because its first operand ends in an operator.
            if (expression && previous_expression &&
                (!vm_is_operand_token(first) || (vm_is_operand_token(previous_last) == 0 && previous_last != TOKEN_CLOSE_PAREN)))
                return fail("operand " + std::to_string(number) + " would merge into the previous expression");
            previous_expression = expression;
            previous_last = last;
            i = end;
            if (i < tokens.size()) {
                ++i;  // the comma
                // A trailing comma is reported as an empty operand after it.
                if (i == tokens.size()) return fail("operand " + std::to_string(number + 1) + " is empty");
            }
        }
        return true;
    }

    // Handles the three non-expression forms (sel/row with a number, a lone label, a lone text)
    // and treats everything else as an expression; only expressions set the expression flag that
    // operands checks.
    bool operand(const std::vector<Token>& part, int number, bool& expression, u8& first, u8& last) {
        const Token& t = part[0];
        std::string which = "operand " + std::to_string(number);
        if (t.type == Tok::word && (t.text == "sel" || t.text == "row")) {
            if (part.size() != 2 || part[1].type != Tok::number || part[1].value < 0 || part[1].value > 0xFFFF)
                return fail(which + ": '" + t.text + "' needs one number 0-65535");
            put_unit(script_.bytes, t.text == "sel" ? TOKEN_SELECTOR : TOKEN_SPEAKER_ROW, 0,
                     static_cast<u16>(part[1].value));
            return true;
        }
        if (t.type == Tok::label_ref || t.type == Tok::text) {
            if (part.size() != 1) return fail(which + ": a label or a text stands alone");
            if (t.type == Tok::text) {
                // A text operand is written like a msg line with id 0.
                put_unit(script_.bytes, TOKEN_MESSAGE_TEXT, 0, 0);
                return text_run(t, TOKEN_MESSAGE_END);
            }
            // The fixup records the offset of the unit's kind byte; resolve later overwrites the
            // three bytes after it, so the zero b1 and value here are placeholders.
            script_.fixups.push_back({script_.bytes.size(), static_cast<int>(t.value), t.text, line_});
            put_unit(script_.bytes, TOKEN_LABEL, 0, 0);
            return true;
        }
        expression = true;
        return expression_tokens(part, which, first, last);
    }

    // Writes one unit per token and reports the kinds of the first and last units for the merge
    // check in operands.
    bool expression_tokens(const std::vector<Token>& part, const std::string& which, u8& first, u8& last) {
        u8 previous = 0;
        for (size_t k = 0; k < part.size(); ++k) {
            const Token& t = part[k];
            // A value is expected at the start, or after any kind at or above TOKEN_OPERATOR_FIRST
            // other than ')'.
            bool operand_expected = previous == 0 || (previous >= TOKEN_OPERATOR_FIRST && previous != TOKEN_CLOSE_PAREN);
            u8 kind = 0;
            u16 value = 0;
            // In that position a minus directly before a number is folded into a negative
            // immediate: "-5" or "(-5" gives 0xFFFB, while in "3 - 5" the minus stays an operator
            // because a value precedes it.
            if (t.type == Tok::op && t.kind == TOKEN_MINUS && operand_expected && k + 1 < part.size() &&
                part[k + 1].type == Tok::number) {
                long v = -part[++k].value;
                // -32768 is the lowest value that fits: it is stored as 0x8000.
                if (v < -32768) return fail(which + ": number below -32768");
                kind = TOKEN_IMMEDIATE;
                value = static_cast<u16>(static_cast<s16>(v));
            } else if (t.type == Tok::number) {
                // Tokenized numbers are never negative; up to 65535 is stored as written, so 40000
                // has the same bits as -25536.
                if (t.value > 0xFFFF) return fail(which + ": number above 65535");
                kind = TOKEN_IMMEDIATE;
                value = static_cast<u16>(t.value);
            } else if (t.type == Tok::variable) {
                kind = t.kind;
                value = static_cast<u16>(t.value);
            } else if (t.type == Tok::op) {
                kind = t.kind;
            } else {
                return fail(which + ": '" + (t.text.empty() ? std::string("token") : t.text) +
                            "' is not a value, variable, operator, label, text, sel or row");
            }
            // Two values in a row, as in "1 2" or "(1) 2", would be indistinguishable from two
            // operands, so they are rejected inside one operand.
            if (previous != 0 && vm_is_operand_token(kind) != 0 &&
                (vm_is_operand_token(previous) != 0 || previous == TOKEN_CLOSE_PAREN))
                return fail(which + ": two values without an operator between them (use a comma for two operands)");
            put_unit(script_.bytes, kind, 0, value);
            if (previous == 0) first = kind;
            previous = kind;
        }
        last = previous;
        return true;
    }

    Script& script_;
    int line_;
    std::string& error_;
};

// Each item has one or two hex digits followed by whitespace or the line's end: "A0 00 1F" gives
// three bytes, while "A00" and "A0,1F" fail. The bytes go straight into the output, outside the
// 4-byte unit layout, and later label offsets count them.
bool raw_bytes(const std::string& rest, std::vector<u8>& out, std::string& error) {
    size_t at = 0;
    while (at < rest.size()) {
        while (at < rest.size() && std::isspace(static_cast<unsigned char>(rest[at])) != 0) ++at;
        if (at >= rest.size() || rest[at] == '#' || rest[at] == ';') break;
        size_t start = at;
        while (at < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[at])) != 0) ++at;
        if (at - start == 0 || at - start > 2 ||
            (at < rest.size() && std::isspace(static_cast<unsigned char>(rest[at])) == 0)) {
            error = "'bytes' takes hex bytes such as A0 00 1F";
            return false;
        }
        out.push_back(static_cast<u8>(std::strtol(rest.substr(start, at - start).c_str(), nullptr, 16)));
    }
    return true;
}

// Splits the source at '\n' and drops a trailing '\r', so CRLF files work; line numbers count from
// 1. Empty input and a trailing newline each yield one empty line, which assembles to nothing. The
// first failing line stops the parse, with its number in the error.
bool parse_script(const std::string& source, Script& script, std::string& error) {
    size_t start = 0;
    int line_no = 0;
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++line_no;
        std::string message;
        size_t first = line.find_first_not_of(" \t");
        bool ok = true;
        // "bytes" counts only as a whole word, so "bytesX" goes through the tokenizer instead.
        if (first != std::string::npos && line.compare(first, 5, "bytes") == 0 &&
            (first + 5 == line.size() || std::isspace(static_cast<unsigned char>(line[first + 5])) != 0)) {
            ok = raw_bytes(line.substr(first + 5), script.bytes, message);
        } else {
            std::vector<Token> tokens;
            // The assembler runs only if the whole line tokenized.
            ok = LineReader(line, message).read(tokens) && LineAssembler(script, line_no, message).assemble(tokens);
        }
        if (!ok) {
            error = "line " + std::to_string(line_no) + ": " + message;
            return false;
        }
        if (end == source.size()) break;
        start = end + 1;
    }
    return true;
}

// Second pass: every label token gets the offset its label defines.
bool resolve(Script& script, const std::map<int, Script>* others, std::string& error) {
    // Every reference needs a defined label: a local one in this script's table, a numbered one in
    // that script's table within others.
    for (const Fixup& fixup : script.fixups) {
        const Script* owner = &script;
        // With others null, as from vt_assemble, every "@N:name" reference fails here.
        if (fixup.script >= 0) {
            // The default iterator is never compared: the null check below runs first.
            auto found = others != nullptr ? others->find(fixup.script) : std::map<int, Script>::const_iterator{};
            if (others == nullptr || found == others->end()) {
                error = "line " + std::to_string(fixup.line) + ": script " + std::to_string(fixup.script) +
                        " is not part of this set";
                return false;
            }
            owner = &found->second;
        }
        auto label = owner->labels.find(fixup.name);
        if (label == owner->labels.end()) {
            error = "line " + std::to_string(fixup.line) + ": label '" + fixup.name + "' is not defined";
            return false;
        }
        // The 24-bit offset goes into the three bytes after the kind, low byte first: 0x012345 is
        // written as 45 23 01.
        u32 offset = label->second;
        script.bytes[fixup.offset + 1] = static_cast<u8>(offset);
        script.bytes[fixup.offset + 2] = static_cast<u8>(offset >> 8);
        script.bytes[fixup.offset + 3] = static_cast<u8>(offset >> 16);
    }
    return true;
}

}  // namespace

// A linear scan of the command table for an exact, case-sensitive name; the first match wins and
// -1 means no such command.
int vt_opcode_by_name(const std::string& name) {
    for (const CommandEntry& entry : g_opcode_table)
        if (name == entry.name) return entry.opcode;
    return -1;
}

// A single script can use only its own labels; out is assigned only on success.
bool vt_assemble(const std::string& source, std::vector<u8>& out, std::string& error) {
    Script script;
    if (!parse_script(source, script, error) || !resolve(script, nullptr, error)) return false;
    out = std::move(script.bytes);
    return true;
}

// Every script is parsed before any is resolved, so a script can refer to labels of any script in
// the set, earlier or later, including itself by number. Errors get a "script N " prefix before
// the line message.
bool vt_assemble_scripts(const std::map<int, std::string>& sources, std::map<int, std::vector<u8>>& out,
                         std::string& error) {
    std::map<int, Script> scripts;
    for (const auto& [number, source] : sources) {
        if (!parse_script(source, scripts[number], error)) {
            error = "script " + std::to_string(number) + " " + error;
            return false;
        }
    }
    for (auto& [number, script] : scripts) {
        if (!resolve(script, &scripts, error)) {
            error = "script " + std::to_string(number) + " " + error;
            return false;
        }
    }
    // out is cleared and filled only after every script resolved, so a failure leaves it as it
    // was.
    out.clear();
    for (auto& [number, script] : scripts) out[number] = std::move(script.bytes);
    return true;
}
