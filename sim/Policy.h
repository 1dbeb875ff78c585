#pragma once

#include <memory>
#include <string>
#include <vector>

class Player;

// How a scripted player plays, from the command line.
struct PolicySettings {
    // Seconds of play between two decisions.
    double think = 1.0;
    // Takes the free 2X boost (a video) whenever it is open.
    bool freeBoost = true;
    // Seconds of one session, and seconds away between sessions; no time away plays on for ever.
    double play = 0.0;
    double away = 0.0;
};

// A scripted player: once per decision it looks at the screen and presses what it chooses.
class Policy {
public:
    virtual ~Policy() = default;
    virtual void Decide(Player& player) = 0;
};

// The players by name, with what each does.
struct PolicyKind {
    const char* name;
    const char* description;
};
const std::vector<PolicyKind>& PolicyKinds();

// The named player with its settings; nullptr with *error for a name that is none of them.
std::unique_ptr<Policy> MakePolicy(const std::string& name, const PolicySettings& settings, std::string* error);
// The session pattern a player follows unless told otherwise: the idler's short visits.
PolicySettings DefaultSettings(const std::string& name);
