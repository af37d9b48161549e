// What the message layout can show: which script texts the assembler lets through.
#pragma once

#include <string>
#include <vector>

// The first byte of sjis that starts neither a double-byte character on the
// layout's grid nor one of its control codes ("||" a new line, "cw" "cy" "cr"
// "cg" "cb" a colour), or -1 when the text is whole. Bytes marked in
// written_as_escape were written byte by byte on purpose and are let through.
int vt_first_unshowable_text_byte(const std::string& sjis, const std::vector<bool>& written_as_escape);
