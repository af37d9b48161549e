// The fontconfig configurations of the suite: its own font set, and none at all.
#pragma once

inline constexpr char kSuiteFontConfig[] = VT_SOURCE_DIR "/tests/fonts/suite.conf";
inline constexpr char kNoFontConfig[] = VT_SOURCE_DIR "/tests/fonts/no-fonts.conf";
// Put before a command line: the command runs with the machine's own font configuration.
inline constexpr char kSystemFontsPrefix[] = "env -u FONTCONFIG_FILE ";
