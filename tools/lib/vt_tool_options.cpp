// The content tools' shared command-line conventions.
#include "vt_tool_options.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

bool is_help(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

bool is_number(const char* arg) {
    // A lone - or -- has no digits after the sign, so it is not a number; -12 and 7 are.
    const char* digits = arg[0] == '-' ? arg + 1 : arg;
    if (*digits == '\0') return false;
    for (const char* p = digits; *p != '\0'; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)) == 0) return false;
    return true;
}

bool is_known(const char* arg, std::initializer_list<const char*> known) {
    for (const char* option : known)
        if (std::strcmp(arg, option) == 0) return true;
    return false;
}

// An argument the tool would otherwise take for a file or folder name.
bool looks_like_option(const char* arg) { return arg[0] == '-' && arg[1] != '\0' && !is_number(arg); }

}  // namespace

bool vt_answer_options(int argc, char** argv, std::initializer_list<const char*> known, const char* tool,
                       const char* usage, int& exit_code) {
    // Help is looked for across all arguments first, so --help wins even when an unknown option
    // comes before it.
    for (int i = 1; i < argc; ++i) {
        if (!is_help(argv[i])) continue;
        std::fputs(usage, stdout);
        exit_code = 0;
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        // A lone - and negative numbers pass as operands; any other argument starting with - must
        // be in known, and the first one that is not stops the tool with exit code 2.
        if (!looks_like_option(argv[i]) || is_known(argv[i], known)) continue;
        std::fprintf(stderr, "%s: unknown option %s\n", tool, argv[i]);
        std::fputs(usage, stderr);
        exit_code = 2;
        return true;
    }
    return false;
}
