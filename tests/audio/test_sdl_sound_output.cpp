// The real output: a generated Ogg file played through SDL's audio callback
// into SDL's disk driver, which writes what the device would hear.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "plat_file.h"
#include "sdl/sdl_sound_device.h"
#include "sdl/sdl_sound_output.h"
#include "sound_test_support.h"
#include "support/temp_folder.h"

namespace {

TEST(SdlSoundOutput, PlaysAStreamIntoTheDiskDriver) {
    const std::string out = fresh_temp_file("vt_sdl_audio", ".raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    if (!sdl_sound_output_open(44100, 2)) GTEST_SKIP() << "SDL has no disk audio driver here";
    std::vector<u8> file = vt_ogg_encode(vt_tone(440, 0.5, 44100, 2, 44100), 2, 44100);
    {
        OggStream s;
        ASSERT_EQ(snd_ogg_stream_attach(s, file.data(), static_cast<u32>(file.size()), 1), 1);
        ASSERT_EQ(snd_ogg_stream_open_and_play(s), 1);
        ASSERT_TRUE(sdl_sound_output_start());
        // Real time: the worker's refill rhythm, for a little over one buffer.
        for (int i = 0; i < 900; ++i) {
            snd_ogg_stream_update(s);
            usleep(1000);
        }
        snd_ogg_stream_close(s);
    }
    sdl_sound_output_close();
    std::vector<u8> raw;
    ASSERT_TRUE(plat_read_all(out, raw));
    ASSERT_GT(raw.size(), 44100u);  // at least a quarter second was written
    std::vector<s16> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    EXPECT_GT(rms(samples, 0, samples.size() / 2, 0), 3000.0);
}

// No sound device: the output does not open, and one line says why, with SDL's
// own reason, before the start-up shows its boxes: no driver SDL can start, or
// a driver whose default device cannot be had (the disk driver's file cannot
// be made).
TEST(SdlSoundOutput, NoDeviceIsSaidInOneLineWithSdlsReason) {
    const std::string missing = (fresh_temp_folder("vt_sdl_audio") / "no_such_folder" / "out.raw").string();
    struct Case {
        const char* name;
        const char* driver;
        std::string expected;  // in the line: what failed and SDL's words about it
    } cases[] = {
        {"a driver SDL does not have", "no-such-driver", "no sound: cannot start SDL's sound: "},
        {"a device that cannot be opened", "disk", "no sound: cannot open the default sound device (SDL audio driver disk): "},
    };
    setenv("SDL_DISKAUDIOFILE", missing.c_str(), 1);
    for (const Case& c : cases) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        testing::internal::CaptureStderr();
        bool opened = sdl_sound_output_open(44100, 2);
        std::string said = testing::internal::GetCapturedStderr();
        sdl_sound_output_close();
        EXPECT_FALSE(opened) << c.name;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
        size_t at = said.find(c.expected);
        ASSERT_NE(at, std::string::npos) << c.name << ": " << said;
        EXPECT_GT(said.size(), at + c.expected.size() + 1) << c.name << ": SDL's reason is missing: " << said;
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

// The device's create step, as the start-up takes it, with no device to be
// had: it answers false with one line and SDL's reason (so the start-up shows
// "Not Create DirectSound Object 1"), the steps after it answer false too, and
// it holds nothing, for the start-up releases nothing after it: SDL's sound
// left started on the disk driver would open the next case's device, and a
// later create where a device can be had opens it.
TEST(SdlSoundDevice, CreateWithNoDeviceAnswersFalseInOneLineAndHoldsNothing) {
    const std::string folder = fresh_temp_folder("vt_sdl_device").string();
    struct Case {
        const char* name;
        const char* driver;
        std::string file;      // the disk driver's output
        std::string expected;  // in the line: what failed and SDL's words about it
    } cases[] = {
        {"a default device that cannot be had", "disk", folder + "/no_such_folder/out.raw",
         "veltrane: no sound: cannot open the default sound device (SDL audio driver disk): "},
        {"no driver SDL can start", "no-such-driver", folder + "/out.raw", "veltrane: no sound: cannot start SDL's sound: "},
    };
    PlatSoundFormat primary;  // what the start-up asks for: 44,100 Hz, 16-bit stereo
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        setenv("SDL_DISKAUDIOFILE", c.file.c_str(), 1);
        testing::internal::CaptureStderr();
        const bool created = sdl_sound_device_create();
        PlatSoundCaps caps;
        const bool caps_read = sdl_sound_device_caps(&caps);
        const bool formatted = sdl_sound_device_set_format(primary);
        const bool started = sdl_sound_device_start();
        const std::string said = testing::internal::GetCapturedStderr();
        if (created) sdl_sound_device_release();
        EXPECT_FALSE(created);
        EXPECT_FALSE(caps_read);
        EXPECT_FALSE(formatted);
        EXPECT_FALSE(started);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(said.rfind(c.expected, 0), 0u) << said;
        EXPECT_GT(said.size(), c.expected.size() + 1) << "SDL's reason is missing: " << said;
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (folder + "/out.raw").c_str(), 1);
    testing::internal::CaptureStderr();
    const bool created = sdl_sound_device_create();
    PlatSoundCaps caps;
    const bool ready = created && sdl_sound_device_caps(&caps) && sdl_sound_device_set_format(primary) &&
                       sdl_sound_device_start();
    const std::string said = testing::internal::GetCapturedStderr();
    sdl_sound_device_release();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    EXPECT_TRUE(ready) << "a device to be had after the failures: " << said;
    EXPECT_EQ(said.find("no sound"), std::string::npos) << said;
}

}  // namespace
