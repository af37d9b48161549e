// A fontconfig configuration of a test's own that holds one installed font
// file only, for runs that see the machine as if that were its only font.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// The installed font file of that name under /usr/share/fonts; empty when none.
inline std::filesystem::path installed_font_file(const std::string& file_name) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::recursive_directory_iterator it("/usr/share/fonts", error), end; !error && it != end; it.increment(error))
        if (it->path().filename() == file_name) return it->path();
    return {};
}

// Writes folder/fonts.conf accepting only the font file and returns its path.
inline std::filesystem::path write_only_font_config(const std::filesystem::path& folder,
                                                    const std::filesystem::path& font) {
    const std::filesystem::path conf = folder / "fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                        << "  <dir>" << font.parent_path().string() << "</dir>\n"
                        << "  <selectfont>\n    <acceptfont><glob>" << font.string() << "</glob></acceptfont>\n"
                        << "    <rejectfont><glob>*</glob></rejectfont>\n  </selectfont>\n"
                        << "  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n</fontconfig>\n";
    return conf;
}
