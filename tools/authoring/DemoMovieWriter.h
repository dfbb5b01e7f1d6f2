// The demo's movie: a 3-second "IX" movie with an APC tone (the demo folder's mov/Demo.lua) and
// its two-cue SubRip file (txt/Demo.srt, in English txt/Demo.en.srt), written as loose files of the
// data root (the English subtitles in the English languages' folders) and added to its install
// list.
#pragma once

#include <string>

#include "authoring/CoreRootWriter.h"

namespace authoring {

constexpr const char* kDemoMovieFile = "Hnm\\Demo.hnm";
constexpr const char* kDemoSubtitleFile = "Txt\\Demo.srt";
constexpr int kDemoMovieWidth = 320, kDemoMovieHeight = 240, kDemoMovieFrames = 75;

// Writes both files under root's common folders and appends them to the install list that
// WriteCoreDataRoot wrote.
bool WriteDemoMovie(const std::string& root, std::string* error = nullptr,
                    const std::string& demoFolder = DemoSourceFolder());

}  // namespace authoring
