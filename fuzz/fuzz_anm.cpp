// ANM data: what the validity check accepts plays on every track for a few hundred
// frames without reading past the data.
#include <cstring>
#include <vector>

#include "gfx/gfx_anims.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size > 1u << 16) return -1;
    std::vector<u8> bytes(data, data + size);
    if (!gfx_anim_data_valid(bytes.data(), static_cast<u32>(bytes.size()))) return 0;
    constexpr int kSlot = 1;
    gfx_clear_anims();
    g_anim_data[kSlot] = bytes.data();
    g_anim_data_owned[kSlot] = 0;
    gfx_show_anim(kSlot, 10, 20, 100);
    for (int track = 0; track < kAnimTracks; ++track) {
        (void)gfx_anim_track_length(bytes.data(), track);
        gfx_set_anim_track(kSlot, track, 110 + track, track % 3, track % 2);
    }
    for (int frame = 0; frame < 300; ++frame) gfx_update_anims();
    g_anim_data[kSlot] = nullptr;
    gfx_clear_anims();
    return 0;
}
