// The command-line conventions every content tool shares: --help, and refusing
// an option the tool does not know before anything is written.
#pragma once

#include <initializer_list>

// True when the tool must stop before its work: at --help (or -h) the usage
// goes to stdout and exit_code is 0; at an option not among known the option
// is named and the usage goes to stderr, exit_code 2. An argument that reads as
// a number (-1) is an operand, not an option.
bool vt_answer_options(int argc, char** argv, std::initializer_list<const char*> known, const char* tool,
                       const char* usage, int& exit_code);
