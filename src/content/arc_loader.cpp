// The content loader: loose files under data\ first, then the archives.
#include "content/arc_loader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "content/arc_content_table.h"
#include "plat_file.h"
#include "plat_log.h"

namespace {

struct ResourceSource {
    int type;
    const char* pattern;  // five '?' stand for the number's digits
    const char* archive;  // null: no archive
};

const ResourceSource kSources[] = {
    {RESOURCE_SCRIPT, "TAK/TAK?????.BIN", "SCRIPT.PAC"},
    {RESOURCE_PICTURE, "VIS/VIS?????.TM2", "VISUAL.PAC"},
    {RESOURCE_BGM, "BGM/BGM?????.OGG", "MUSIC.PAC"},
    {RESOURCE_SE, "_SE/_SE?????.OGG", "SE.PAC"},
    {RESOURCE_VOICE, "VCE/VCE?????.OGG", "VOICE.PAC"},
    {RESOURCE_MOVIE, "mov/MOV?????.MPG", nullptr},
    {RESOURCE_ANIM, "ANM/ANM?????.BIN", "PAC\\ANM.BIN"},
};

const ResourceSource* find_source(int type) {
    for (const ResourceSource& source : kSources)
        if (source.type == type) return &source;
    return nullptr;
}

bool number_in_range(int number) { return number >= 0 && number <= ARC_MAX_NUMBER; }

// Reads size bytes at offset of an open file into a new temporary buffer; null on
// failure, including a short read.
u8* read_entry(PlatFile* file, u64 offset, u32 size) {
    u8* data = static_cast<u8*>(std::malloc(size));
    if (data == nullptr) return nullptr;
    if (!plat_file_seek(file, offset) || !plat_file_read(file, data, size)) {
        std::free(data);
        return nullptr;
    }
    return data;
}

// Why an entry's stored bytes gave nothing although they were read.
enum class EntryDamage {
    none,
    lzs_header_cut,   // "LZS" without the decoded size after it
    lzs_stream_short,  // the stream gives fewer bytes than the decoded size its header gives
};

// What reading one source gave: the byte count (0: nothing), and what was
// wrong with an entry that was there but gave nothing.
struct SourceResult {
    u32 count = 0;
    EntryDamage damage = EntryDamage::none;
    u32 declared = 0;  // the LZS header's decoded size, for lzs_stream_short
    ArcLoadFailure failure = ArcLoadFailure::missing;  // why count is 0, besides damage
};

SourceResult failed(ArcLoadFailure failure) { return {0, EntryDamage::none, 0, failure}; }

ArcLoadFailure failure_of(const SourceResult& result) {
    if (result.count != 0) return ArcLoadFailure::none;
    return result.damage != EntryDamage::none ? ArcLoadFailure::damaged : result.failure;
}

ArcLoadFailure open_failure(PlatOpenFailure failure) {
    switch (failure) {
        case PlatOpenFailure::too_many_open_files: return ArcLoadFailure::too_many_open_files;
        case PlatOpenFailure::other: return ArcLoadFailure::unreadable;
        default: return ArcLoadFailure::missing;
    }
}

// Turns an entry's stored bytes into its content in *buffer (allocated when null).
SourceResult deliver_entry(const u8* data, u32 size, void** buffer) {
    if (arc_is_lzs(data, size)) {
        if (size < ARC_LZS_HEADER_SIZE) return {0, EntryDamage::lzs_header_cut, 0};
        u32 decoded = arc_lzs_decoded_size(data);
        if (decoded == 0) return {};  // an empty entry, as a file of 0 bytes is
        // A stream that ends early would leave part of the content missing: refuse it
        // before allocating, so that a caller's buffer stays as it was for the next source.
        if (arc_lzs_output_size(data, size) < decoded) return {0, EntryDamage::lzs_stream_short, decoded};
        if (*buffer == nullptr) {
            *buffer = std::malloc(decoded);
            if (*buffer == nullptr) return failed(ArcLoadFailure::unreadable);
        }
        arc_lzs_decompress(*buffer, data, size);
        return {decoded};
    }
    if (*buffer == nullptr) {
        *buffer = std::malloc(size);
        if (*buffer == nullptr) return failed(ArcLoadFailure::unreadable);
    }
    std::memcpy(*buffer, data, size);
    return {size};
}

// Opens the file, reads the entry in one read and delivers it. size_or_whole < 0
// reads the whole file; otherwise the entry must lie inside the file.
SourceResult read_source(const std::string& path, u64 offset, s64 size_or_whole, void** buffer) {
    PlatOpenFailure not_opened = PlatOpenFailure::none;
    PlatFile* file = plat_file_open(path, PlatOpen::read, &not_opened);
    if (file == nullptr) return failed(open_failure(not_opened));
    const s64 file_size = plat_file_size(file);
    s64 size = size_or_whole >= 0 ? size_or_whole : file_size;
    if (file_size < 0 || offset > static_cast<u64>(file_size) || size > file_size - static_cast<s64>(offset)) size = 0;
    u8* data = nullptr;
    // An entry reaching past the file's end, or a file of 0 bytes, is not there.
    ArcLoadFailure failure = file_size < 0 ? ArcLoadFailure::unreadable : ArcLoadFailure::missing;
    if (size > 0 && size <= s64{0xFFFFFFFF}) {
        data = read_entry(file, offset, static_cast<u32>(size));
        failure = ArcLoadFailure::unreadable;
    }
    plat_file_close(file);
    if (data == nullptr) return failed(failure);
    SourceResult result = deliver_entry(data, static_cast<u32>(size), buffer);
    std::free(data);
    return result;
}

SourceResult read_loose_file(int type, int number, void** buffer) {
    std::string path;
    if (!arc_build_loose_path(type, number, path)) return failed(ArcLoadFailure::missing);
    return read_source(path, 0, -1, buffer);
}

SourceResult read_pac_entry(int type, int number, void** buffer) {
    const char* archive = nullptr;
    const PacIndexEntry* entry = arc_find_pac_entry(type, number, &archive);
    if (entry == nullptr) return failed(ArcLoadFailure::missing);
    return read_source(archive, entry->offset, entry->size, buffer);
}

// One line for an entry that is there but damaged, so that what shows instead
// (the archive's entry, or nothing) is not taken for its content. where names
// the loose file or the archive's entry.
void say_damaged_entry(const std::string& where, const SourceResult& damaged, const char* outcome) {
    if (damaged.damage == EntryDamage::lzs_header_cut)
        plat_printf("%s is damaged (its LZS header is cut short): %s\n", where.c_str(), outcome);
    else
        plat_printf("%s is damaged (its LZS data ends before %u bytes): %s\n", where.c_str(), damaged.declared, outcome);
}

std::string loose_file_name(int type, int number) {
    std::string path;
    arc_build_loose_path(type, number, path);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string archive_entry_name(int type, int number) {
    const char* archive = nullptr;
    arc_find_pac_entry(type, number, &archive);
    return std::string(archive) + " entry " + arc_entry_name(type, number);
}

}  // namespace

bool arc_build_loose_path(int type, int number, std::string& path_out) {
    const ResourceSource* source = find_source(type);
    if (source == nullptr || !number_in_range(number)) return false;
    const int digits[5] = {number / 10000, number % 10000 / 1000, number % 1000 / 100, number % 100 / 10, number % 10};
    path_out = "data\\";
    int digit = 0;
    for (const char* p = source->pattern; *p != '\0'; ++p)
        path_out += (*p == '?' && digit < 5) ? static_cast<char>('0' + digits[digit++]) : *p;
    return true;
}

std::string arc_entry_name(int type, int number) {
    std::string path;
    if (!arc_build_loose_path(type, number, path)) return "type " + std::to_string(type) + " entry " + std::to_string(number);
    const size_t start = path.rfind('/') + 1;  // every pattern has its folder
    return path.substr(start, path.rfind('.') - start);
}

const char* arc_archive_name(int type) {
    const ResourceSource* source = find_source(type);
    return source != nullptr ? source->archive : nullptr;
}

const PacIndexEntry* arc_find_pac_entry(int type, int number, const char** archive_name_out) {
    const ResourceSource* source = find_source(type);
    if (source == nullptr || source->archive == nullptr || !number_in_range(number)) return nullptr;
    if (archive_name_out != nullptr) *archive_name_out = source->archive;
    // The animation table is always empty: its archive is never opened.
    const PacIndexEntry* row = arc_index_table(arc_table_index(type));
    for (; row->number != 0; ++row)
        if (u32{row->number} == static_cast<u32>(number)) return row;
    return nullptr;
}

u32 arc_read_loose_file(int type, int number, void** buffer) { return read_loose_file(type, number, buffer).count; }

u32 arc_read_pac_entry(int type, int number, void** buffer) { return read_pac_entry(type, number, buffer).count; }

const char* arc_load_failure_words(ArcLoadFailure failure) {
    switch (failure) {
        case ArcLoadFailure::none: return "is loaded";
        case ArcLoadFailure::missing: return "is missing from the content";
        case ArcLoadFailure::unreadable: return "cannot be read";
        case ArcLoadFailure::damaged: return "is damaged";
        case ArcLoadFailure::too_many_open_files: return "cannot be opened (too many open files)";
    }
    return "cannot be loaded";
}

void* arc_load_resource(int type, int number, u32* size_out, s32* allocated_out, void* buffer,
                        ArcLoadFailure* failure_out) {
    if (allocated_out != nullptr) *allocated_out = buffer == nullptr ? 1 : 0;
    // A source that fails leaves the buffer as it was, so the archive starts afresh.
    void* result = buffer;
    const SourceResult loose = read_loose_file(type, number, &result);
    SourceResult archived;
    if (loose.count == 0) archived = read_pac_entry(type, number, &result);
    const u32 count = loose.count != 0 ? loose.count : archived.count;
    const char* outcome = count != 0 ? "the archive's entry is used" : "nothing is loaded";
    if (loose.damage != EntryDamage::none) say_damaged_entry(loose_file_name(type, number), loose, outcome);
    if (archived.damage != EntryDamage::none) say_damaged_entry(archive_entry_name(type, number), archived, outcome);
    if (size_out != nullptr) *size_out = count;
    if (failure_out != nullptr)
        *failure_out = count != 0 ? ArcLoadFailure::none : std::max(failure_of(loose), failure_of(archived));
    return result;
}
