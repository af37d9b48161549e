// Every picture of the demo, collected from the sheet, screen, scene and character
// makers; the pictures are drawn and encoded on a few threads.
#include "vt_demo_pictures.h"

#include "vt_demo_characters.h"
#include "vt_demo_scenes.h"
#include "vt_demo_screens.h"
#include "vt_demo_sheets.h"
#include "vt_parallel.h"
#include "vt_particle_sheet.h"

namespace vt_tools {

void demo_pictures(std::vector<PackEntry>& entries, std::vector<LooseFile>& loose) {
    std::vector<PictureJob> jobs = {
        [] { return PackEntry{1, 30001, encode_tx(demo_interface_sheet_image(), 4), true}; },
        [] { return PackEntry{1, 30002, encode_tx(demo_save_sheet_image(), 4), true}; },
        [] { return PackEntry{1, 30003, encode_tx(demo_menu_sheet_image(), 4), true}; },
        [] { return PackEntry{1, 30070, encode_tx(particle_sheet_image(), 4), true}; },
    };
    demo_screen_pictures(jobs);
    demo_scene_pictures(jobs);
    demo_character_pictures(jobs, loose);
    for (PackEntry& entry : vt_parallel_map(jobs)) entries.push_back(std::move(entry));
}

}  // namespace vt_tools
