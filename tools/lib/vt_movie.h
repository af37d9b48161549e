// Movie files for content and test fixtures: an MPEG-1 program stream with
// MPEG-1 video (a moving pattern, or frames painted by the caller) and an MPEG
// audio layer II tone.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vt_tools {

struct MovieOptions {
    int width = 640;
    int height = 480;
    int fps = 25;
    int frames = 75;        // length of the video
    bool audio = true;      // a stereo 44,100 Hz tone as long as the video
    int tone_hz = 440;
    // Paints frame n into rgb (width x height, 0xRRGGBB, rows top to bottom);
    // when empty, the frames show the moving pattern below.
    std::function<void(int n, std::vector<unsigned>& rgb)> paint;
};

// Writes the movie to path; false with a message when it cannot be made.
bool encode_movie(const std::string& path, const MovieOptions& movie_options, std::string& error);

// The colour (0xRRGGBB) that frame n of the pattern shows at (x, y): a gradient
// ground with a light square moving left to right.
unsigned movie_pattern_rgb(const MovieOptions& movie_options, int frame, int x, int y);

}  // namespace vt_tools
