// The writable variables an ELF file defines, read from its symbol table: a
// linked program, one object, or an archive of objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ElfVariable {
    std::string file;   // the source file that defines it ("ui_title.cpp"); empty for a program's globals
    std::string name;   // demangled, "(anonymous namespace)::" left out
    std::uint64_t value = 0;  // its address in the file (an offset in the thread's block when thread_local)
    std::uint64_t size = 0;   // bytes
    bool thread_local_ = false;
    bool local = false;  // a file's own (static, or in an anonymous namespace)
};

// Every object in a writable data section (.data, .bss and their thread_local
// forms; not the read-only-after-relocation data), the compiler's bookkeeping
// (guards of statics, the personality routine's reference, the address
// sanitizer's markers) left out. An unreadable file gives an error and none.
std::vector<ElfVariable> elf_variables(const std::string& path, std::string& error);
