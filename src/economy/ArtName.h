#pragma once

#include <string>

// The tuning names its pictures as files ("skills/upgrade_cost_enable.svg", "fairy_junior.svg");
// the views name art without the suffix ("skills/upgrade_cost_enable"). A name without the suffix
// is already an art name and comes back as it is.
std::string ArtName(std::string file);
