/*
 * Reads the simulator's command line into a SimCommandLine, or explains on the console why it
 * cannot. CLI11 fills the options first; the checks that involve several options or the chosen
 * player follow by hand. The player's defaults are merged in before the session lengths are
 * checked, so those checks see the values the run will use. The first problem found ends the parse
 * with an exit code and no options.
 */
#include "SimCommandLine.h"

#include <cmath>
#include <iostream>
#include <vector>

#include <CLI/CLI.hpp>

namespace {

// Built from the same list that names the players in an unknown-name error, so a player added
// there appears in the help too.
std::string PolicyHelp() {
    std::string help = "The player:";
    for (const PolicyKind& kind : PolicyKinds()) {
        help += "\n  " + std::string(kind.name) + ": " + kind.description;
    }
    return help + "\n(default greedy)";
}

// The finite test matters because infinity would pass a plain comparison with 0 and ask for a run
// without end.
bool Positive(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

// exitCode must point to an int, and it is written only when nothing is returned; on success it
// keeps its old value.
std::optional<SimCommandLine> SimCommandLine::Parse(int argc, char** argv, int* exitCode) {
    SimCommandLine options;
    double hours = 0.0;
    double days = 0.0;
    std::vector<std::string> compare;
    // Optional, so that an option left out differs from an explicit 0: the idler with --away 0
    // stays for good instead of taking its default absence of 14400 s.
    std::optional<double> play;
    std::optional<double> away;
    bool noFreeBoost = false;
    bool progressOn = false;
    bool progressOff = false;
    CLI::App app{"quillfern-sim: plays the real game headless with a scripted player and reports how it paces"};
    // CLI11 keeps references to these variables and writes to them while parsing, so they must
    // live until then. An option that is not given leaves its variable's initial value alone.
    app.add_option("--policy", options.policy, PolicyHelp());
    app.add_option("--hours", hours, "Hours on the game's clock the run lasts (default 1)");
    app.add_option("--days", days, "Days on the game's clock the run lasts, instead of --hours");
    app.add_option("--seed", options.seed, "Seeds the game's draws: the same seed and tuning repeat a run exactly (default 1)");
    app.add_option("--tuning", options.tuning, "The tuning file to play (default assets/config/configuration.json)");
    app.add_option("--compare", compare, "Two tuning files played with the same player and seed, milestones side by side")
        ->expected(2)
        ->type_name("FILE");
    app.add_option("--out", options.out, "Writes OUT.csv, OUT.svg and OUT.txt (OUT-a.* and OUT-b.* with --compare; default sim-run)");
    app.add_option("--script", options.script, "Writes the session as a --script that quillfern plays the same way");
    app.add_option("--sample", options.sampleEvery, "Seconds on the game's clock between two CSV rows (default 60)");
    app.add_option("--think", options.player.think, "Seconds of play between two decisions of the player (default 1)");
    app.add_option("--play", play, "Seconds of one session before the player leaves (default: plays on; idler 60)");
    app.add_option("--away", away, "Seconds away between sessions (default: never away; idler 14400)");
    app.add_flag("--no-free-boost", noFreeBoost, "The player leaves the free 2X boost alone");
    app.add_option("--dev", options.setup,
                   "A developer command run as the game starts, to begin from a built world: \"add-branch 30\", "
                   "\"hire lift\", \"hire kitchen 4\", \"add-fruit 1e6\" (repeatable)")
        ->type_name("COMMAND");
    app.add_option("--assets", options.assets, "The assets folder, for the page texts (default: this source tree's)");
    app.add_flag("--frame-by-frame", options.frameByFrame, "Runs every frame of the time away instead of moving the clock at once");
    app.add_flag("--every-frame", options.everyFrame,
                 "Runs every frame of play, also those in which nothing happens but time passing (the same result, slower)");
    app.add_flag("--progress", progressOn, "A progress bar on the standard error (default while it is a terminal)");
    app.add_flag("--no-progress", progressOff, "No progress bar");
    // A request for help also arrives as a ParseError. exit() prints the help or the error and
    // returns 0 only for the former, and all of CLI11's error codes become a plain 1.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& problem) {
        *exitCode = app.exit(problem) == 0 ? 0 : 1;
        return std::nullopt;
    }
    // Returns nullopt so that a check can report, set the exit code and leave Parse in one
    // statement.
    auto refuse = [exitCode](const std::string& message) {
        std::cerr << "quillfern-sim: " << message << "\n";
        *exitCode = 1;
        return std::nullopt;
    };
    std::string problem;
    // The player made here is thrown away at once; the call serves to check the name and to get
    // the message listing the valid ones.
    if (!MakePolicy(options.policy, options.player, &problem)) {
        return refuse(problem);
    }
    // Can only follow the parse, since the defaults depend on the player's name.
    PolicySettings defaults = DefaultSettings(options.policy);
    options.player.play = play.value_or(defaults.play);
    options.player.away = away.value_or(defaults.away);
    options.player.freeBoost = !noFreeBoost;
    // Counts whether each option was given rather than looking at its value, so --hours 0 is
    // noticed and refused below instead of passing for an absent option.
    if (app.count("--hours") > 0 && app.count("--days") > 0) {
        return refuse("give the length with --hours or with --days, not both");
    }
    if (app.count("--days") > 0) {
        if (!Positive(days)) {
            return refuse("--days takes a number of days above 0");
        }
        // Two days make 172800 s. With neither option given, the length keeps the default it was
        // created with.
        options.seconds = days * 86400.0;
    } else if (app.count("--hours") > 0) {
        if (!Positive(hours)) {
            return refuse("--hours takes a number of hours above 0");
        }
        options.seconds = hours * 3600.0;
    }
    if (!Positive(options.sampleEvery)) {
        return refuse("--sample takes a number of seconds above 0");
    }
    if (!Positive(options.player.think)) {
        return refuse("--think takes a number of seconds above 0");
    }
    // Zero is allowed here, unlike above: it stands for a session without end or for no absence.
    if (!std::isfinite(options.player.play) || options.player.play < 0.0 || !std::isfinite(options.player.away) ||
        options.player.away < 0.0) {
        return refuse("--play and --away take numbers of seconds that are not negative");
    }
    // Without a session length nothing would say when to leave. With --away 3600 the greedy player
    // is refused, while the idler passes because its default of 60 s of play is already merged in.
    if (options.player.away > 0.0 && !(options.player.play > 0.0)) {
        return refuse("--away needs --play: the seconds of a session before the player leaves");
    }
    if (!compare.empty()) {
        if (!options.tuning.empty()) {
            return refuse("--compare names both tuning files; leave --tuning out");
        }
        // Both entries exist whenever the list is not empty, because expected(2) makes CLI11
        // refuse a shorter one.
        options.compareFirst = compare[0];
        options.compareSecond = compare[1];
    }
    if (progressOn && progressOff) {
        return refuse("--progress and --no-progress contradict each other");
    }
    // With neither flag the setting stays as it was, so the choice is left to whoever reads it
    // later.
    if (progressOn || progressOff) {
        options.progress = progressOn;
    }
    return options;
}
