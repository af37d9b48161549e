// Archive packer: the five content archives and the content table file.
#pragma once

#include <string>
#include <vector>

#include "plat_types.h"

struct PackEntry {
    int type;               // 0 script, 1 picture, 2 BGM, 7 sound effect, 8 voice
    int number;             // 1-65,535, unique per type
    std::vector<u8> data;   // the content file's bytes
    bool compress;          // store as an LZS block
};

// Writes SCRIPT.PAC, VISUAL.PAC, MUSIC.PAC, SE.PAC, VOICE.PAC and CONTENT.TBL into
// folder (created if needed). speaker_table: 32 rows of 64 bytes, or null for none.
// Entries are stored in rising number order whatever their order here.
// False with error set when an entry or the speaker table is unfit, or a write fails.
bool vt_write_content(const std::string& folder, const std::vector<PackEntry>& entries,
                      const u8* speaker_table, std::string& error);
