// The script assembler: readable script text to script entry bytes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "plat_types.h"

// Assembles one script. Errors name the line: "line 12: ...".
bool vt_assemble(const std::string& source, std::vector<u8>& out, std::string& error);

// Assembles a set of scripts keyed by script number; "@N:name" in one of them
// refers to the label name of script N. Errors name the script and the line.
bool vt_assemble_scripts(const std::map<int, std::string>& sources, std::map<int, std::vector<u8>>& out,
                         std::string& error);

// The opcode of a command by its handler name without "cmd_", or -1.
int vt_opcode_by_name(const std::string& name);
