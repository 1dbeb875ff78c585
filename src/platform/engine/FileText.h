#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The whole content of a file, byte for byte; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);
