// The system file: layout against hand-made bytes, defaults, short files,
// out-of-range options, failed writes and the seen bits.
#include <cstring>
#include <functional>

#include "save_folder_fixture.h"
#include "support/folder_rights.h"

namespace {

// One field of the file: its file offset and width, a value to store, and how
// the program sees it.
struct FieldCase {
    const char* name;
    // The offset in the file, where the config record fills the first 40 bytes and the system
    // record follows.
    size_t offset;
    // The width in bytes (1, 2 or 4), stored little-endian.
    int width;
    u32 value;
    // Reads the live global when it is called, so it sees what app_read_system_file loaded.
    std::function<u32()> read;
};

// Every named field with a value distinct from its default and inside its range.
std::vector<FieldCase> field_cases() {
    // The lambdas below hold references to these globals, not copies.
    ConfigRecord& c = g_config_record;
    SystemRecord& s = g_system_record;
    return {
        {"windowed", 0, 4, 0, [&] { return u32(c.windowed); }},
        {"window_x", 4, 4, 0xFFFFFF9Cu, [&] { return u32(c.window_x); }},  // -100
        {"window_y", 8, 4, 321, [&] { return u32(c.window_y); }},
        {"movie_mode", 12, 4, 0, [&] { return u32(c.movie_mode); }},
        {"reserved_16", 16, 4, 0x01020304, [&] { return u32(c.reserved_16); }},
        {"reserved_20", 20, 4, 0x0A0B0C0D, [&] { return u32(c.reserved_20); }},
        {"reserved_24", 24, 1, 0x5A, [&] { return u32(c.reserved_24[0]); }},
        {"reserved_35", 35, 1, 0x6B, [&] { return u32(c.reserved_24[11]); }},
        {"last_save_slot", 36, 4, 44, [&] { return u32(c.last_save_slot); }},
        {"text_delay", 40, 2, 2, [&] { return u32(s.text_delay); }},
        {"auto_wait", 42, 1, 0, [&] { return u32(s.auto_wait); }},
        {"mark_chosen", 43, 1, 0, [&] { return u32(s.mark_chosen); }},
        {"mark_read", 44, 1, 0, [&] { return u32(s.mark_read); }},
        {"stop_at_unread", 45, 1, 0, [&] { return u32(s.stop_at_unread); }},
        {"effects_on", 46, 1, 0, [&] { return u32(s.effects_on); }},
        {"reserved_47", 47, 1, 0x77, [&] { return u32(s.reserved_7); }},
        {"window_alpha", 48, 2, 200, [&] { return u32(s.window_alpha); }},
        {"page_alpha", 50, 2, 17, [&] { return u32(s.page_alpha); }},
        {"se_cut_on_skip", 52, 2, 1, [&] { return u32(s.se_cut_on_skip); }},
        {"bgm_volume", 54, 2, 70, [&] { return u32(s.bgm_volume); }},
        {"se_volume", 56, 2, 90, [&] { return u32(s.se_volume); }},
        {"voice_volume", 58, 2, 110, [&] { return u32(s.voice_volume); }},
        {"bgm_on", 60, 1, 0, [&] { return u32(s.bgm_on); }},
        {"se_on", 61, 1, 0, [&] { return u32(s.se_on); }},
        {"voice_on", 62, 1, 0, [&] { return u32(s.voice_on); }},
        {"reserved_63", 63, 1, 0x63, [&] { return u32(s.reserved_23); }},
        {"choice_seen_first", 64, 1, 0x81, [&] { return u32(s.choice_seen[0]); }},
        {"choice_seen_last", 363, 1, 0x42, [&] { return u32(s.choice_seen[299]); }},
        {"message_seen_first", 364, 1, 0x24, [&] { return u32(s.message_seen[0]); }},
        {"message_seen_last", 5988, 1, 0x18, [&] { return u32(s.message_seen[5624]); }},
        {"gallery_seen_first", 5989, 1, 0x99, [&] { return u32(s.gallery_seen[0]); }},
        {"gallery_seen_last", 6021, 1, 0x66, [&] { return u32(s.gallery_seen[32]); }},
        {"system_var_0", 6022, 2, 0xBEEF, [&] { return u32(u16(s.system_vars[0])); }},
        {"system_var_1", 6024, 2, 1, [&] { return u32(u16(s.system_vars[1])); }},
        {"system_var_1023", 8068, 2, 0x8001, [&] { return u32(u16(s.system_vars[1023])); }},
        {"reserved_8070", 8070, 1, 0xEE, [&] { return u32(s.reserved_8030); }},
        {"bgm_step", 8071, 1, 1, [&] { return u32(s.bgm_step); }},
        {"se_step", 8072, 1, 2, [&] { return u32(s.se_step); }},
        {"voice_step", 8073, 1, 3, [&] { return u32(s.voice_step); }},
    };
}

std::vector<u8> hand_made_system_file() {
    // Each byte not named by a field case stays 0. The round trip below therefore also checks that
    // the writer puts zeros there.
    std::vector<u8> bytes(kSystemFileBytes, 0);
    for (const FieldCase& f : field_cases()) put_le(bytes, f.offset, f.width, f.value);
    return bytes;
}

// Every byte of both records set to value.
void fill_records(u8 value) {
    // Sets every byte so a field that the code under test fails to write stands out.
    std::memset(&g_config_record, value, sizeof g_config_record);
    std::memset(&g_system_record, value, sizeof g_system_record);
}

using SystemFileTest = SaveFolderTest;

TEST_F(SystemFileTest, ReadsEveryFieldAtItsOffsetAndWritesTheSameBytesBack) {
    const std::vector<u8> fixture = hand_made_system_file();
    write_bytes(save_file(0), fixture);
    fill_records(0);

    // Zeroed records make a field that is not read show up as 0 instead of its expected value.
    ASSERT_EQ(app_read_system_file(), 0);
    for (const FieldCase& f : field_cases()) EXPECT_EQ(f.read(), f.value) << f.name;

    // The old file is removed so the comparison sees what the writer produced.
    std::filesystem::remove(save_file(0));
    ASSERT_EQ(app_write_system_file(), 0);
    EXPECT_EQ(read_bytes(save_file(0)), fixture);
}

TEST_F(SystemFileTest, ResetSettingsGivesTheConfigDefaults) {
    fill_records(0xAB);
    app_reset_settings();
    // The 40 config bytes: windowed 1, window_x 0, window_y 0, movie_mode 1, reserved_16 1,
    // reserved_20 0, twelve reserved 0xFF bytes, and last_save_slot -1 as four 0xFF bytes.
    const u8 expected[40] = {1, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  1, 0, 0, 0,  1, 0, 0, 0,  0, 0, 0, 0,
                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(&g_config_record, expected, sizeof expected), 0);
}

TEST_F(SystemFileTest, SystemDefaultsSetTheOptionsAndLeaveMarksAndVariables) {
    fill_records(0xAB);
    app_apply_system_defaults();
    std::vector<u8> bytes(sizeof(SystemRecord));
    std::memcpy(bytes.data(), &g_system_record, bytes.size());
    // Record offsets (file offset - 40) of the defaults.
    const std::vector<std::pair<size_t, std::vector<u8>>> expected = {
        {0, {1, 0, 1, 1, 1, 1, 1, 0, 130, 0, 130, 0, 0, 0, 127, 0, 127, 0, 127, 0, 1, 1, 1}},
        {8030, {0, 4, 4, 4}},
    };
    for (const auto& [offset, values] : expected)
        for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(bytes[offset + i], values[i]) << "record offset " << offset + i;
    EXPECT_EQ(bytes[23], 0xAB);  // the byte after voice_on is not the defaults' business
    // The seen marks and system variables between must stay 0xAB. ASSERT stops at the first bad
    // byte rather than reporting thousands.
    for (size_t i = 24; i < 8030; ++i) ASSERT_EQ(bytes[i], 0xAB) << "record offset " << i;
}

TEST_F(SystemFileTest, MissingFileKeepsTheRecordsAndCreatesTheSaveFolder) {
    app_reset_settings();
    app_apply_system_defaults();
    const ConfigRecord config = g_config_record;
    const SystemRecord system = g_system_record;
    ASSERT_FALSE(std::filesystem::exists(save_folder()));

    // A missing file returns -1 but still leaves the save folder behind and both records as they
    // were.
    EXPECT_EQ(app_read_system_file(), -1);
    EXPECT_TRUE(std::filesystem::is_directory(save_folder()));
    EXPECT_EQ(std::memcmp(&config, &g_config_record, sizeof config), 0);
    EXPECT_EQ(std::memcmp(&system, &g_system_record, sizeof system), 0);
}

TEST_F(SystemFileTest, ShortFileReplacesOnlyTheBytesItHas) {
    struct Case {
        size_t length;
        bool config_from_file;
    };
    const std::vector<u8> fixture = hand_made_system_file();
    // An empty file reads as success and changes nothing. A file of 40 bytes replaces the config
    // record only, and the system record keeps its defaults.
    for (const Case& c : {Case{0, false}, Case{40, true}}) {
        SCOPED_TRACE(c.length);
        app_reset_settings();
        app_apply_system_defaults();
        const ConfigRecord config = g_config_record;
        const SystemRecord system = g_system_record;
        write_bytes(save_file(0), std::vector<u8>(fixture.begin(), fixture.begin() + static_cast<long>(c.length)));

        EXPECT_EQ(app_read_system_file(), 0);
        if (c.config_from_file)
            EXPECT_EQ(std::memcmp(&g_config_record, fixture.data(), sizeof(ConfigRecord)), 0);
        else
            EXPECT_EQ(std::memcmp(&g_config_record, &config, sizeof config), 0);
        EXPECT_EQ(std::memcmp(&g_system_record, &system, sizeof system), 0);
    }
}

TEST_F(SystemFileTest, OptionsOutsideTheirRangeFallBackToTheirDefaults) {
    struct Case {
        const char* name;
        size_t offset;
        int width;
        u32 stored;
        u32 expected;
    };
    const Case cases[] = {
        {"text_delay", 40, 2, 3, 1},        {"text_delay", 40, 2, 2, 2},
        {"auto_wait", 42, 1, 3, 1},         {"mark_chosen", 43, 1, 2, 1},
        {"mark_read", 44, 1, 0xFF, 1},      {"stop_at_unread", 45, 1, 2, 1},
        {"effects_on", 46, 1, 2, 1},        {"window_alpha", 48, 2, 54, 130},
        {"window_alpha", 48, 2, 55, 55},    {"window_alpha", 48, 2, 256, 130},
        {"page_alpha", 50, 2, 256, 130},    {"page_alpha", 50, 2, 0, 0},
        {"se_cut_on_skip", 52, 2, 2, 0},    {"bgm_volume", 54, 2, 128, 127},
        {"se_volume", 56, 2, 0xFFFF, 127},  {"voice_volume", 58, 2, 0, 0},
        {"bgm_on", 60, 1, 2, 1},            {"se_on", 61, 1, 2, 1},
        {"voice_on", 62, 1, 2, 1},          {"bgm_step", 8071, 1, 5, 4},
        {"se_step", 8072, 1, 255, 4},       {"voice_step", 8073, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " stored " + std::to_string(c.stored));
        std::vector<u8> bytes = hand_made_system_file();
        put_le(bytes, c.offset, c.width, c.stored);
        write_bytes(save_file(0), bytes);
        fill_records(0);
        ASSERT_EQ(app_read_system_file(), 0);

        // Rebuilds the file image from the two records laid end to end. Putting the bad stored
        // value back must then give the written bytes exactly.
        std::vector<u8> seen(kSystemFileBytes);
        std::memcpy(seen.data(), &g_config_record, sizeof(ConfigRecord));
        std::memcpy(seen.data() + sizeof(ConfigRecord), &g_system_record, sizeof(SystemRecord));
        EXPECT_EQ(le_at(seen, c.offset, c.width), c.expected);
        put_le(seen, c.offset, c.width, c.stored);
        EXPECT_EQ(seen, bytes) << "only the bad field may change";
    }
}

TEST_F(SystemFileTest, FailedWriteKeepsThePreviousFile) {
    const std::vector<u8> previous = hand_made_system_file();
    write_bytes(save_file(0), previous);
    app_reset_settings();
    app_apply_system_defaults();

    // The temporary file cannot be created in a read-only save folder.
    {
        ReadOnlyFolder read_only(save_folder());
        // No temporary file can be created in the read-only folder.
        EXPECT_EQ(app_write_system_file(), -1);
    }
    EXPECT_EQ(read_bytes(save_file(0)), previous);

    ASSERT_EQ(app_write_system_file(), 0);
    // The records now hold the defaults, not the fixture, so a successful write must change the
    // file.
    EXPECT_NE(read_bytes(save_file(0)), previous);
}

// The settings are written at the return to the title and at the quit, whose
// callers have nothing to show: the failure is said in a line.
TEST_F(SystemFileTest, AWriteIntoAReadOnlyFolderSaysSoInALine) {
    // The save folder is made first so that there is a folder to make read-only.
    std::filesystem::create_directories(folder_ / "save");
    std::string printed;
    int result;
    {
        ReadOnlyFolder read_only(folder_ / "save");
        testing::internal::CaptureStdout();
        result = app_write_system_file();
        printed = testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(printed, "save/save00.bin cannot be written (a read-only folder): the settings and read marks are not "
                       "saved\n");
    // The failed write leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(save_file(0)));
}

TEST_F(SystemFileTest, WriteOntoAFolderFailsAndLeavesIt) {
    std::filesystem::create_directories(save_file(0) / "inside");
    // The folder and its content survive the failed write.
    EXPECT_EQ(app_write_system_file(), -1);
    EXPECT_TRUE(std::filesystem::is_directory(save_file(0) / "inside"));
}

TEST(SeenBits, BitNIsBitNMod8OfByteNDiv8AndIdsOutsideAreIgnored) {
    struct Case {
        int id;
        int byte;
        u8 mask;
    };
    // Bit n is bit n % 8 of byte n / 8. For example, 13 gives byte 1 and mask 1 << 5 = 0x20, and
    // 2399 gives byte 299 and mask 0x80.
    const Case cases[] = {{0, 0, 0x01}, {7, 0, 0x80}, {8, 1, 0x01}, {13, 1, 0x20}, {2399, 299, 0x80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The bits start at bits + 1, so the guard bytes on both sides catch any write outside the
        // range.
        u8 bits[302] = {};
        EXPECT_FALSE(app_test_seen_bit(bits + 1, kChoiceSeenBits, c.id));
        app_set_seen_bit(bits + 1, kChoiceSeenBits, c.id);
        EXPECT_TRUE(app_test_seen_bit(bits + 1, kChoiceSeenBits, c.id));
        for (int i = 0; i < 302; ++i) EXPECT_EQ(bits[i], i == c.byte + 1 ? c.mask : 0) << "byte " << i;
    }
    for (int id : {-1, -8, kChoiceSeenBits, kChoiceSeenBits + 7, 1 << 20}) {
        SCOPED_TRACE(id);
        u8 bits[302] = {};
        app_set_seen_bit(bits + 1, kChoiceSeenBits, id);
        for (u8 b : bits) EXPECT_EQ(b, 0);
        // With every bit set, an id outside the range must still read false.
        std::memset(bits, 0xFF, sizeof bits);
        EXPECT_FALSE(app_test_seen_bit(bits + 1, kChoiceSeenBits, id));
    }
}

}  // namespace
