// The script walk: every command read with the operands its handler reads
// (the shapes of the command table), names and messages with their text
// runs, and where a script cannot be read on.
#include <set>

#include "script/command_forms.h"
#include "script/vm_script_walk.h"
#include "script/vm_test_support.h"

using namespace vt_test;

namespace {

std::vector<u32> starts_of(const std::vector<u8>& bytes) {
    return vm_unit_starts(bytes.data(), static_cast<u32>(bytes.size()));
}

TEST(ScriptWalk, EveryCommandIsReadWithTheOperandsItsHandlerReads) {
    std::set<int> covered;
    for (const char* line : kCommandForms) {
        const std::vector<u8> alone = assemble(std::string(line) + "\nx:");
        const u32 end = static_cast<u32>(alone.size());
        covered.insert(alone[1]);
        // The line, a let and the end: three units, the let right after the line's bytes.
        const std::vector<u8> bytes = assemble(std::string(line) + "\nlet v[1], 1\nend\nx:");
        EXPECT_EQ(starts_of(bytes), (std::vector<u32>{0, end, end + 12})) << line;
        EXPECT_EQ(vm_unit_end(bytes.data(), static_cast<u32>(bytes.size()), 0), end) << line;
    }
    for (const CommandEntry& entry : g_opcode_table) {
        if (entry.operands[0] == 0) continue;
        EXPECT_TRUE(covered.count(entry.opcode) != 0) << entry.name << " has no line";
    }
}

TEST(ScriptWalk, CommandsWithoutOperandsNamesMessagesAndOtherTokens) {
    const std::vector<u8> bytes = assemble(
        "black\nname \"あ\"\nmsg 3 \"あいうえ\"\nbytes AD 00 05 00  00 00 00 00  AC 10 00 00\nchoice\nend");
    // black 0; name 4 (2 bytes of text, two NULs, end); message 16 (8 bytes, end);
    // three tokens the interpreter passes over one by one; choice 44, end 48.
    EXPECT_EQ(starts_of(bytes), (std::vector<u32>{0, 4, 16, 32, 36, 40, 44, 48}));
}

// Where a handler would stop, the walk ends: the units before are listed,
// nothing from there on.
TEST(ScriptWalk, EndsWhereTheScriptCannotBeReadOn) {
    const struct {
        const char* what;
        const char* source;
    } cases[] = {
        {"a variable operand that is a value", "bytes A0 2F 00 00  AD 00 05 00  AD 00 01 00\nend"},
        {"a text operand that is a value", "store_text 5\nend"},
        {"an operand missing at the script's end", "bytes A0 24 00 00"},
        {"an opcode without a command", "bytes A0 8B 00 00\nend"},
        {"a message whose text does not end", "bytes AA 00 00 00  82 A0 82 A0"},
        {"a text operand that does not end", "bytes A0 34 00 00  AA 00 00 00  82 A0 82 A0"},
    };
    for (const auto& c : cases) {
        const std::vector<u8> bytes = assemble(std::string("wait 5\n") + c.source);
        EXPECT_EQ(starts_of(bytes), std::vector<u32>{0}) << c.what;
        EXPECT_EQ(vm_unit_end(bytes.data(), static_cast<u32>(bytes.size()), 8), 0u) << c.what;
    }
}

// A name or message is read by the window's reader (its own end kind only) or,
// on a full-screen page, by the page's (either end kind): where the two end
// its text at different bytes, the units each reaches are all listed.
TEST(ScriptWalk, FollowsBothReadersWhereTheyEndATextApart) {
    const struct {
        const char* what;
        const char* source;
        std::vector<u32> starts;
    } cases[] = {
        // The message at 12: the window reads through its A9 to the AB at 20,
        // the page ends it at 16 and passes over the AB token at 20.
        {"a message holding 0xA9 at an even offset",
         "msg 1 \"いち\"\nbytes AA 00 02 00  A9 B1 82 A0  AB 00 00 00\nmsg 3 \"あ\"\nmsg 4 \"い\"\nend",
         {0, 12, 20, 24, 36, 48}},
        {"a name holding 0xAB at an even offset",
         "bytes A8 00 00 00  AB B1 82 A0  A9 00 00 00\nmsg 3 \"あ\"\nend", {0, 8, 12, 24}},
        {"a name ended by a message's end token",
         "bytes A8 00 00 00  82 A0 82 A0  AB 00 00 00  A9 00 00 00\nend", {0, 12, 16}},
        {"a message ended by a name's end token",
         "bytes AA 00 00 00  82 A0 82 A0  A9 00 00 00  AB 00 00 00\nend", {0, 12, 16}},
        // Only the page's reader ends this text (the window's runs off the
        // script); the page reads on from 10 with the token there.
        {"a message only the page ends", "bytes AA 00 00 00  82 A0 A9 A0  82 A0 82 A0\nend", {0, 10}},
        // Odd offsets are inside a character: neither reader sees them.
        {"0xA9 and 0xAB at odd offsets", "bytes AA 00 00 00  82 A9 82 AB  AB 00 00 00\nend", {0, 12}},
    };
    for (const auto& c : cases) EXPECT_EQ(starts_of(assemble(c.source)), c.starts) << c.what;
}

// One long message whose text holds a name's end token every 8 bytes, each
// followed by a message token: the page's reader ends the text at every end
// token and reads a message from the token after it, which the window's reader
// reads on to the one message end, hundreds of bytes on.
TEST(ScriptWalk, EveryUnitInsideOneLongTextIsFollowed) {
    constexpr u32 kInside = 40;
    std::string source = "bytes AA 00 01 00\n";
    for (u32 i = 0; i < kInside; ++i) source += "bytes A9 81 40 81  AA 00 01 00\n";
    const std::vector<u8> bytes = assemble(source + "bytes AB 00 00 00\nend");
    // The first message, one every 8 bytes from 8 on, and the end command.
    std::vector<u32> starts{0};
    for (u32 i = 1; i <= kInside; ++i) starts.push_back(8 * i);
    starts.push_back(8 * kInside + 8);
    EXPECT_EQ(starts_of(bytes), starts);
}

// A text's bytes that hold no place where a run ends, in 2-byte steps; read
// as tokens from any even byte, each is a command without a handler, so the
// walk cannot go on through them unit by unit.
std::string plain_text(u32 bytes) {
    std::string line = "bytes";
    for (u32 i = 0; i < bytes / 2; ++i) line += " A0 FF";
    return line + "\n";
}

// A long name whose text holds a message's end token and then a message token
// (the page ends the name there and reads on with the message); the message's
// own reading starts inside the name's run but passes the name's end token,
// which ends only the name's. Each reading ends its runs by its own end kinds,
// also where one long run of another reading holds the start.
TEST(ScriptWalk, AMessageStartingInsideALongNameEndsAtItsOwnEndToken) {
    const std::vector<u8> bytes = assemble("bytes A8 00 00 00\n" + plain_text(120) +
                                           "bytes AB 81 40 81  AA 00 01 00\n" + plain_text(68) +
                                           "bytes A9 81 40 81\n" + plain_text(54) + "bytes AB 00 00 00\nend");
    ASSERT_EQ(bytes.size(), 266u);
    // The name at 0: the window ends it at the name end at 200 (past the first
    // 128 bytes it looks at one by one), the page at the message end at 124.
    // The message at 128: the window ends it at the message end at 258, past
    // the name end; the page at the name end (204 reads as no command). Then
    // the end command at 262.
    EXPECT_EQ(starts_of(bytes), (std::vector<u32>{0, 128, 262}));
    EXPECT_EQ(vm_unit_end_read_by(bytes.data(), 266, 128, VmTextReader::window), 262u);
}

// The units the readers reach from the start, each unit's text scanned from
// its first byte as vm_unit_end_read_by reads it.
std::vector<u32> starts_by_scanning(const std::vector<u8>& bytes) {
    const u32 size = static_cast<u32>(bytes.size());
    std::set<u32> seen, starts;
    std::vector<u32> pending{0};
    while (!pending.empty()) {
        const u32 at = pending.back();
        pending.pop_back();
        if (!seen.insert(at).second) continue;
        for (const VmTextReader reader : {VmTextReader::window, VmTextReader::page}) {
            const u32 end = vm_unit_end_read_by(bytes.data(), size, at, reader);
            if (end == 0) continue;
            starts.insert(at);
            if (end < size) pending.push_back(end);
        }
    }
    return {starts.begin(), starts.end()};
}

// Scripts of tokens and text bytes mixed at random (names, messages, text
// operands, both end kinds at even and odd offsets, NULs, truncated ends, texts
// short and long): the walk finds the units that reading each unit's text from
// its first byte finds.
TEST(ScriptWalk, FindsTheUnitsThatScanningEachTextFinds) {
    const u8 pairs[][2] = {
        {0xAA, 0x00}, {0x01, 0x00}, {0xA8, 0x00}, {0xA9, 0x81}, {0xAB, 0x00}, {0x00, 0x00}, {0x82, 0xA0},
        {0x82, 0xA9}, {0x82, 0xAB}, {0xA0, 0x34}, {0xA0, 0x1A}, {0xA0, 0x03}, {0xAD, 0x00}, {0xAC, 0x00},
    };
    u32 seed = 12345;
    const auto next = [&seed](u32 below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    size_t units = 0;
    for (int script = 0; script < 2000; ++script) {
        // Some scripts mostly text, where runs go on for hundreds of bytes.
        const u32 text_share = next(2) == 0 ? 50 : 97;
        std::vector<u8> bytes;
        const u32 length = 4 + next(400);
        for (u32 i = 0; i < length; ++i) {
            const u8* pair = next(100) < text_share ? pairs[6] : pairs[next(sizeof pairs / sizeof pairs[0])];
            bytes.insert(bytes.end(), pair, pair + 2);
        }
        if (next(2) == 0) bytes.pop_back();  // an odd size
        const std::vector<u32> expected = starts_by_scanning(bytes);
        units += expected.size();
        ASSERT_EQ(starts_of(bytes), expected) << "script " << script;
    }
    EXPECT_GT(units, 2000u * 4) << "the scripts reach few units";
}

// Each reader's own end for a unit, and the end both agree on.
TEST(ScriptWalk, AUnitEndsWhereItsReaderEndsItsText) {
    const struct {
        const char* what;
        const char* source;
        u32 window, page, both;
    } cases[] = {
        {"a message holding 0xA9", "bytes AA 00 02 00  A9 B1 82 A0  AB 00 00 00", 12, 8, 0},
        {"a name holding 0xAB", "bytes A8 00 00 00  AB B1 82 A0  A9 00 00 00", 12, 8, 0},
        {"a message both end alike", "msg 2 \"あい\"", 12, 12, 12},
        {"a command", "wait 5", 8, 8, 8},
    };
    for (const auto& c : cases) {
        const std::vector<u8> bytes = assemble(c.source);
        const u32 size = static_cast<u32>(bytes.size());
        EXPECT_EQ(vm_unit_end_read_by(bytes.data(), size, 0, VmTextReader::window), c.window) << c.what;
        EXPECT_EQ(vm_unit_end_read_by(bytes.data(), size, 0, VmTextReader::page), c.page) << c.what;
        EXPECT_EQ(vm_unit_end(bytes.data(), size, 0), c.both) << c.what;
    }
}

TEST(ScriptWalk, AnOperandEndsAsTheOperandReaderReadsIt) {
    const std::vector<u8> bytes = assemble("bytes AD 00 02 00  B2 00 00 00  AD 00 03 00  AD 00 07 00  A1 00 C8 00");
    const u32 size = static_cast<u32>(bytes.size());
    EXPECT_EQ(vm_operand_end(bytes.data(), size, 0), 12u) << "2 + 3; the 7 beside it is the next operand";
    EXPECT_EQ(vm_operand_end(bytes.data(), size, 12), 16u);
    EXPECT_EQ(vm_operand_end(bytes.data(), size, 16), 20u) << "a selector is one token";
    EXPECT_EQ(vm_operand_end(bytes.data(), size, 20), 0u) << "no token";
}

}  // namespace
