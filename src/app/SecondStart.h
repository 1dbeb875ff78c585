#pragma once

#include <filesystem>
#include <string>

class Backend;
class SdlVideo;

// The two sides of a second start on a data folder in use: the new program hands its link over
// and ends; the running game takes it and comes to the front.
class SecondStart {
public:
    // The new program's side: hands link (empty to only bring the game to the front) to the game
    // running on dataDir and says so on standard output; the program's exit code.
    static int HandOver(const std::filesystem::path& dataDir, const std::string& link);
    // The running game's side: raises the window and takes the link as --link takes one at start.
    static void TakeLink(const std::string& link, Backend& backend, SdlVideo& video);
};
