// The demo's movie: a 3-second "IX" movie with an APC tone and its two-cue SubRip file (the
// demo folder's txt/Demo.srt), written as loose files of the data root and added to its install
// list.
#pragma once

#include <string>

namespace authoring {

constexpr const char* kDemoMovieFile = "Hnm\\Demo.hnm";
constexpr const char* kDemoSubtitleFile = "Txt\\Demo.srt";
constexpr int kDemoMovieWidth = 320, kDemoMovieHeight = 240, kDemoMovieFrames = 75;
// The main menu's two logo movies, the demo's movie under each name.
constexpr const char* kDemoLogoFiles[] = {"Vid\\edt.pqz", "Vid\\orvane.pqz"};

// Writes the movie (also as the logos) and its subtitles under root's common folders and appends
// them to the install list that WriteCoreDataRoot wrote.
bool WriteDemoMovie(const std::string& root, std::string* error = nullptr);

}  // namespace authoring
