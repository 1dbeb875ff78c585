#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One run of a program to its end, its output kept: what a whole-program test starts.
struct ProgramRun {
    int exitCode = -1;
    std::string output;

    // Runs program with the arguments, standard output and error together in the output.
    static ProgramRun Start(const std::string& program, const std::vector<std::string>& arguments,
                            const std::filesystem::path& logFile);
};
