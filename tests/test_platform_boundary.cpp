// Only the platform layer may include window, media and font library headers.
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
