// The fontconfig configurations of the suite: its own font set, none at all, and
// the machine's own with a preference put in front.
#pragma once

inline constexpr char kSuiteFontConfig[] = VT_SOURCE_DIR "/tests/fonts/suite.conf";
inline constexpr char kNoFontConfig[] = VT_SOURCE_DIR "/tests/fonts/no-fonts.conf";
// The machine's own configuration with Droid Sans Fallback preferred to every other family.
inline constexpr char kPreferDroidFontConfig[] = VT_SOURCE_DIR "/tests/fonts/prefer-droid.conf";
