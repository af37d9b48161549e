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

// Collects the entries of a data folder (TAK/TAK00001.BIN, VIS/VIS30001.TM2,
// BGM/, _SE/, VCE/; names matched ignoring case); source may also be the folder
// holding data/. Files with numbers outside 1-65,535 and 0-byte files are left out
// (warnings names them), and so is a picture that is neither TX nor TIM2 (it is
// packed all the same). With compress, an entry is stored as LZS when that is smaller.
bool vt_collect_data_folder(const std::string& source, bool compress, std::vector<PackEntry>& entries,
                            std::vector<std::string>& warnings, std::string& error);

// Builds a speaker table (32 rows of 64 bytes) from up to 32 UTF-8 names, each
// converted to Shift-JIS and at most 63 bytes long.
bool vt_speaker_table_from_names(const std::vector<std::string>& utf8_names, std::vector<u8>& table,
                                 std::string& error);
