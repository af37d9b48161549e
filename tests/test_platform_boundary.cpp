// Only the platform layer knows the operating system and the window, media and
// font libraries: their headers are included nowhere else, and the rest of the
// program includes only the C++ standard library and, in its Ogg Vorbis
// decoder, libogg and libvorbis.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(PlatformBoundary, NoPlatformLibraryHeadersOutsidePlatform) {
    const std::regex include_line(R"(^\s*#\s*include\s*[<"](SDL|libav|libsw|freetype|ft2build|fontconfig)[^>"]*[>"])");
    const std::regex media_line(R"(#\s*include\s*[<"](libav|libsw))");
    const fs::path root = fs::path(VT_SOURCE_DIR);
    std::string offenders;
    for (const char* top : {"src", "tools", "tests", "bench"}) {
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file()) continue;
            const fs::path& path = entry.path();
            std::string rel = fs::relative(path, root).generic_string();
            if (rel.rfind("src/platform/", 0) == 0) continue;
            // The content tools encode the movie with FFmpeg's encoders.
            bool media_allowed = rel.rfind("tools/", 0) == 0;
            auto ext = path.extension().string();
            if (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc") continue;
            std::ifstream in(path);
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                if (std::regex_search(line, include_line) && !(media_allowed && std::regex_search(line, media_line)))
                    offenders += rel + ":" + std::to_string(number) + ": " + line + "\n";
            }
        }
    }
    EXPECT_TRUE(offenders.empty()) << offenders;
}

// The program's code outside src/platform includes the C++ standard library's
// own headers (<vector>, <cstring>: no ".h", no folder) and nothing else of
// the system, but for the audio code's Ogg Vorbis decoder.
TEST(PlatformBoundary, OutsidePlatformOnlyTheStandardLibraryAndTheOggDecoder) {
    const std::regex system_include(R"(^\s*#\s*include\s*<([^>]*)>)");
    const std::regex standard_header(R"([a-z_]+)");
    const std::regex ogg_header(R"((ogg/ogg|vorbis/codec)\.h)");
    const fs::path src = fs::path(VT_SOURCE_DIR) / "src";
    std::string offenders;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string rel = fs::relative(entry.path(), src).generic_string();
        if (rel.rfind("platform/", 0) == 0) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const bool ogg_decoder = rel.rfind("audio/snd_ogg_stream.", 0) == 0;
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, system_include)) continue;
            const std::string header = m[1];
            if (std::regex_match(header, standard_header)) continue;
            if (ogg_decoder && std::regex_match(header, ogg_header)) continue;
            offenders += "src/" + rel + ":" + std::to_string(number) + ": " + line + "\n";
        }
    }
    EXPECT_TRUE(offenders.empty()) << offenders;
}
