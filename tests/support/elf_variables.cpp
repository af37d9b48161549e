// Reads symbol tables straight from the file's bytes: parsing the ELF layout
// takes a few milliseconds where a disassembler per process would take far
// longer, and every test process reads its own program once.
#include "support/elf_variables.h"

#include <ar.h>
#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The whole file, mapped read-only for as long as it is read.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            void* at = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (at != MAP_FAILED) {
                bytes_ = static_cast<const char*>(at);
                size_ = static_cast<size_t>(st.st_size);
            }
        }
        close(fd);
    }
    ~MappedFile() {
        if (bytes_ != nullptr) munmap(const_cast<char*>(bytes_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::string_view bytes() const { return {bytes_, size_}; }

private:
    const char* bytes_ = nullptr;
    size_t size_ = 0;
};

std::string without_anonymous_namespaces(std::string name) {
    const std::string anonymous = "(anonymous namespace)::";
    for (size_t at; (at = name.find(anonymous)) != std::string::npos;) name.erase(at, anonymous.size());
    return name;
}

std::string demangled(const char* mangled) {
    int status = 0;
    char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && text != nullptr ? text : mangled;
    std::free(text);
    return without_anonymous_namespaces(name);
}

bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// Writable data: not code, not constants, and not what the loader makes
// read-only once it has relocated it.
bool writable_data(std::string_view section) {
    const bool data = starts_with(section, ".data") || starts_with(section, ".bss") ||
                      starts_with(section, ".tdata") || starts_with(section, ".tbss");
    return data && !starts_with(section, ".data.rel.ro");
}

// A static's guard (it goes with its static), the personality routine's
// reference and the address sanitizer's one-definition markers (one byte a
// global, never ours to set).
bool bookkeeping(std::string_view mangled) {
    return starts_with(mangled, "_ZGV") || starts_with(mangled, "DW.ref.") || starts_with(mangled, "__odr_asan");
}

std::string base_name(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A record of the file copied out: an archive's members are only two-byte
// aligned, so the file's bytes are never read through a record's pointer.
template <class Record>
Record record_at(std::string_view image, size_t offset) {
    Record record;
    std::memcpy(&record, image.data() + offset, sizeof record);
    return record;
}

// One ELF image (a program or an object): its variables, each local one with
// the file named by the FILE symbol before it; an object's globals take its one file.
bool read_elf(std::string_view image, std::vector<ElfVariable>& out, std::string& error) {
    if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0 ||
        image[EI_CLASS] != ELFCLASS64) {
        error = "not a 64-bit ELF file";
        return false;
    }
    const auto header = record_at<Elf64_Ehdr>(image, 0);
    const size_t sections_end = header.e_shoff + size_t{header.e_shnum} * sizeof(Elf64_Shdr);
    if (header.e_shentsize != sizeof(Elf64_Shdr) || sections_end > image.size() || header.e_shstrndx >= header.e_shnum) {
        error = "its section table lies outside the file";
        return false;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), image.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    auto within = [&](const Elf64_Shdr& s) { return s.sh_type == SHT_NOBITS || s.sh_offset + s.sh_size <= image.size(); };
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (!within(names)) {
        error = "its section names lie outside the file";
        return false;
    }
    auto text_at = [&](const Elf64_Shdr& table, size_t offset) -> const char* {
        return offset < table.sh_size ? image.data() + table.sh_offset + offset : "";
    };
    const bool object = header.e_type == ET_REL;
    for (const Elf64_Shdr& table : sections) {
        if (table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size()) continue;
        const Elf64_Shdr& strings = sections[table.sh_link];
        if (!within(table) || !within(strings) || table.sh_entsize != sizeof(Elf64_Sym)) {
            error = "its symbol table lies outside the file";
            return false;
        }
        const size_t count = table.sh_size / sizeof(Elf64_Sym);
        std::string file;
        std::string object_file;
        for (size_t k = 0; k < count; ++k) {
            const auto symbol = record_at<Elf64_Sym>(image, table.sh_offset + k * sizeof(Elf64_Sym));
            const int type = ELF64_ST_TYPE(symbol.st_info);
            if (type == STT_FILE) {
                file = base_name(text_at(strings, symbol.st_name));
                if (object_file.empty()) object_file = file;
                continue;
            }
            if (type != STT_OBJECT && type != STT_TLS) continue;
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_shndx >= sections.size()) continue;
            if (!writable_data(text_at(names, sections[symbol.st_shndx].sh_name))) continue;
            const char* mangled = text_at(strings, symbol.st_name);
            if (bookkeeping(mangled)) continue;
            const bool local = ELF64_ST_BIND(symbol.st_info) == STB_LOCAL;
            out.push_back({local ? file : object ? object_file : std::string(), demangled(mangled), symbol.st_value,
                           symbol.st_size, type == STT_TLS, local});
        }
    }
    return true;
}

// A "!<arch>" archive: each member an object, read in turn.
bool read_archive(std::string_view archive, std::vector<ElfVariable>& out, std::string& error) {
    constexpr size_t kMemberHeader = sizeof(ar_hdr);
    size_t at = SARMAG;
    while (at + kMemberHeader <= archive.size()) {
        const auto header = record_at<ar_hdr>(archive, at);
        const size_t size = std::strtoull(std::string(header.ar_size, sizeof header.ar_size).c_str(), nullptr, 10);
        const size_t start = at + kMemberHeader;
        if (start + size > archive.size()) {
            error = "a member runs past the archive's end";
            return false;
        }
        // The symbol index and the long names are not objects.
        const std::string_view member = archive.substr(start, size);
        if (starts_with(member, ELFMAG) && !read_elf(member, out, error)) return false;
        at = start + size + (size & 1);
    }
    return true;
}

}  // namespace

std::vector<ElfVariable> elf_variables(const std::string& path, std::string& error) {
    std::vector<ElfVariable> variables;
    const MappedFile file(path);
    const std::string_view bytes = file.bytes();
    if (bytes.empty()) {
        error = path + " could not be read";
        return variables;
    }
    const bool read = starts_with(bytes, ARMAG) ? read_archive(bytes, variables, error) : read_elf(bytes, variables, error);
    if (!read) {
        error = path + ": " + error;
        variables.clear();
    }
    return variables;
}
