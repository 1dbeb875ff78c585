#pragma once

#include <string>

#include "Simulation.h"

// The run's rows as CSV, one line a row after the header; numbers written so that two runs of the
// same game compare equal as text exactly when they played the same.
std::string RunCsv(const SimulationResult& result);
// The milestones with their times, the longest wait of the first hour and the run's speed.
std::string RunSummary(const SimulationResult& result, const std::string& title);
// Fruit and income over time on a log scale, with the milestones marked: an SVG picture.
std::string RunChart(const SimulationResult& result, const std::string& title);
// The milestones of two runs side by side, with how much later or sooner the second reaches each.
std::string CompareMilestones(const SimulationResult& first, const std::string& firstName,
                              const SimulationResult& second, const std::string& secondName);
// Seconds as a designer reads them: 45s, 12m30s, 3h05m, 2d04h.
std::string Duration(double seconds);
