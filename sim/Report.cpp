/*
 * Turns a finished SimulationResult into text for people and tools: CSV rows, a written summary,
 * an SVG chart and a table comparing two runs. Each public function builds and returns a string
 * from the result it is given, keeps nothing between calls and leaves writing it out to the
 * caller. Numbers pass through one small formatter, and the summary and the comparison share the
 * same reading of seconds. The chart does the most work: it fixes the scales of both axes from the
 * samples first, since all it draws afterwards is placed through them.
 */
#include "Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The pattern must take exactly one double. Text beyond 63 characters is cut off by snprintf,
// which is ample for the %g patterns used here.
std::string Format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The text of a label in an SVG: the five characters XML reserves, escaped.
std::string Escape(const std::string& text) {
    // One pass over the input, so the ampersand that an escape brings in is not escaped again: a<b
    // becomes a&lt;b and stays so.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// Milestones worth a line on the chart: every branch would crowd it, so the first, every fifth
// and the last branch, and every other kind.
bool WorthMarking(const Milestone& milestone, const std::string& lastBranch) {
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. A name that merely contains the word further on is marked like every other kind.
    const std::string prefix = "branch ";
    if (milestone.name.rfind(prefix, 0) != 0) {
        return true;
    }
    // stoi throws when no number follows, so milestones with this prefix must carry one. In a run
    // that ends with branch 23, branches 1, 5, 10, 15, 20 and 23 are marked and branch 7 is not.
    const int number = std::stoi(milestone.name.substr(prefix.size()));
    return number == 1 || number % 5 == 0 || milestone.name == lastBranch;
}

// The rows' income averaged over steps of `width` seconds: each row's income holds for the time
// since the row before.
std::vector<Sample> AveragedIncome(const std::vector<Sample>& rows, double width) {
    std::vector<Sample> averaged;
    // One row has no stretch of time to average over, so the rows come back as they are. Writing
    // the width test as a negation also catches NaN, and a width above 0 is what lets the loop
    // below move forward.
    if (rows.size() < 2 || !(width > 0.0)) {
        return rows;
    }
    double stepStart = rows.front().time;
    double earned = 0.0;
    // With rows at 0, 60 and 120 s, incomes of 10 and 20 on the last two and a width of 80, the
    // first stretch earns 600 and the next 20 s earn 400, so the point at 80 s reads 1000 / 80 =
    // 12.5. The first row's own income is not used, since no time comes before it.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        double from = rows[i - 1].time;
        const double to = rows[i].time;
        // A stretch between two rows may cross several steps, as a long absence does, so it is cut
        // at each step's end and every piece is credited to its own step. Rows with equal times
        // add nothing.
        while (from < to) {
            const double stepEnd = stepStart + width;
            const double upto = std::min(to, stepEnd);
            earned += rows[i].income * (upto - from);
            from = upto;
            if (upto >= stepEnd) {
                // Only the time and the income are filled in, the two fields the chart reads from
                // these points. The point sits at the end of its step, not in its middle.
                Sample point;
                point.time = stepEnd;
                point.income = earned / width;
                averaged.push_back(point);
                stepStart = stepEnd;
                earned = 0.0;
            }
        }
    }
    // Whatever was earned after the last full step is dropped: dividing a part of a step by the
    // whole width would show a fall in income that never happened.
    return averaged;
}

}  // namespace

std::string Duration(double seconds) {
    // A negative time means there is none to show; CompareMilestones reads negative times the same
    // way.
    if (seconds < 0.0) {
        return "-";
    }
    // Rounding comes before the choice of units, so 59.6 s prints as 1m00s and not as 60s. From an
    // hour up the smaller unit is cut, not rounded: 11159 s prints as 3h05m, without its 59
    // seconds.
    const long total = std::lround(seconds);
    char text[32];
    if (total < 60) {
        std::snprintf(text, sizeof text, "%lds", total);
    } else if (total < 3600) {
        std::snprintf(text, sizeof text, "%ldm%02lds", total / 60, total % 60);
    } else if (total < 86400) {
        std::snprintf(text, sizeof text, "%ldh%02ldm", total / 3600, total % 3600 / 60);
    } else {
        std::snprintf(text, sizeof text, "%ldd%02ldh", total / 86400, total % 86400 / 3600);
    }
    return text;
}

std::string RunCsv(const SimulationResult& result) {
    std::string csv = "time_s,fruit,income_per_s,branches,fairies,crystals,tree_coins,boost\n";
    for (const Sample& row : result.samples) {
        // Seventeen significant digits are enough to tell any two doubles apart, so a difference
        // in fruit or income, however small, shows up in the text. The order of the fields must
        // match the header above.
        csv += Format("%.3f", row.time) + "," + Format("%.17g", row.fruit) + "," + Format("%.17g", row.income) +
               "," + std::to_string(row.branches) + "," + std::to_string(row.fairies) + "," +
               std::to_string(row.crystals) + "," + Format("%.9g", row.treeCoins) + "," +
               std::to_string(row.boost) + "\n";
    }
    return csv;
}

std::string RunSummary(const SimulationResult& result, const std::string& title) {
    std::string text = title + "\n";
    // A failed run reports its error alone; whatever rows or milestones it gathered before failing
    // are left out.
    if (!result.error.empty()) {
        return text + "  failed: " + result.error + "\n";
    }
    for (const Milestone& milestone : result.milestones) {
        text += "  " + milestone.name + std::string(std::max<std::size_t>(1, 20 - milestone.name.size()), ' ') +
                Duration(milestone.time) + Format("  (%.0f s)", milestone.time) + "\n";
    }
    // The starting time is given only when there was a wait, since without one it would point at
    // nothing.
    text += "  longest wait in the first hour with nothing affordable: " + Duration(result.longestWaitFirstHour) +
            (result.longestWaitFirstHour > 0.0 ? " from " + Duration(result.longestWaitFrom) : std::string()) + "\n";
    if (!result.samples.empty()) {
        const Sample& last = result.samples.back();
        text += "  at the end (" + Duration(last.time) + "): " + Format("%.4g", last.fruit) + " fruit, " +
                Format("%.4g", last.income) + " fruit/s, " + std::to_string(last.branches) + " branches, " +
                std::to_string(last.fairies) + " fairies, " + std::to_string(last.crystals) + " crystals, " +
                Format("%.0f", last.treeCoins) + " tree coins\n";
        // Without measured machine time the speeds would divide by zero, so the whole line is left
        // out.
        if (result.machineSeconds > 0.0) {
            // The first ratio covers the whole clock, time away included, and the second only the
            // time played. A run of 3600 s that took 2 s reads 1800x. The share of frames has its
            // own guard against a zero total: 250 run and 750 passed over give 25.0 %.
            text += "  " + Format("%.0f", last.time / result.machineSeconds) + "x real time (" +
                    Format("%.0f", result.playSeconds / result.machineSeconds) + "x while playing), " +
                    Format("%.1f", result.machineSeconds) + " s on this machine" +
                    (result.framesRun + result.framesPassed > 0
                         ? ", " + Format("%.1f", 100.0 * static_cast<double>(result.framesRun) /
                                                     static_cast<double>(result.framesRun + result.framesPassed)) +
                               " % of the frames of play run"
                         : std::string()) +
                    "\n";
        }
    }
    if (result.missedPresses > 0) {
        text += "  presses that reached another button: " + std::to_string(result.missedPresses) + "\n";
        for (const std::string& miss : result.firstMisses) {
            text += "    " + miss + "\n";
        }
    }
    return text;
}

std::string RunChart(const SimulationResult& result, const std::string& title) {
    constexpr double kWidth = 960.0;
    constexpr double kHeight = 540.0;
    constexpr double kLeft = 80.0;
    constexpr double kRight = 30.0;
    constexpr double kTop = 50.0;
    constexpr double kBottom = 60.0;
    const double plotWidth = kWidth - kLeft - kRight;
    const double plotHeight = kHeight - kTop - kBottom;

    // At least one second, so that x() never divides by zero; a run without rows still gets its
    // empty frame and axes.
    const double end = result.samples.empty() ? 1.0 : std::max(1.0, result.samples.back().time);
    // The lowest starts above the highest and stays there when no row holds a positive value,
    // which is how the axis below recognises a run with nothing to plot. The highest starts at 1,
    // so the scale always reaches at least that far up.
    double lowest = 1e300;
    double highest = 1.0;
    for (const Sample& row : result.samples) {
        for (double value : {row.fruit, row.income}) {
            // Zero has no logarithm and must not pull the scale down; y() draws such values on the
            // bottom edge instead.
            if (value > 0.0) {
                lowest = std::min(lowest, value);
                highest = std::max(highest, value);
            }
        }
    }
    // The scale runs over whole decades: values from 3 to 4500 give 0 to 4, that is 1 to 10000.
    const double bottomDecade = lowest > highest ? 0.0 : std::floor(std::log10(lowest));
    // At least one decade above the bottom, or y() would divide by zero when all values are the
    // same power of ten.
    const double topDecade = std::max(bottomDecade + 1.0, std::ceil(std::log10(highest)));
    // Hours on the axis for long runs, minutes for short ones.
    const bool hours = end > 3.0 * 3600.0;
    const double unit = hours ? 3600.0 : 60.0;

    auto x = [&](double time) { return kLeft + time / end * plotWidth; };
    // SVG counts y downwards, so the distance is taken from the top decade. Over decades 0 to 4
    // the value 100 lands halfway, at 50 + 2 / 4 * 430 = 265. Zero and anything under the bottom
    // decade are held at the bottom edge.
    auto y = [&](double value) {
        const double decade = value > 0.0 ? std::log10(value) : bottomDecade;
        return kTop + (topDecade - std::max(bottomDecade, decade)) / (topDecade - bottomDecade) * plotHeight;
    };

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Format("%.0f", kWidth) +
                      "\" height=\"" + Format("%.0f", kHeight) + "\" viewBox=\"0 0 " + Format("%.0f", kWidth) + " " +
                      Format("%.0f", kHeight) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fbfaf4\"/>\n";
    svg += "<text x=\"" + Format("%.0f", kLeft) + "\" y=\"28\" font-size=\"16\" fill=\"#203020\">" + Escape(title) +
           "</text>\n";
    // One line a decade, labelled with its power of ten.
    const double decadeStep = std::max(1.0, std::ceil((topDecade - bottomDecade) / 12.0));
    // The step widens with the range so that at most 13 lines are drawn: 30 decades give a step of
    // 3 and 11 lines.
    for (double decade = bottomDecade; decade <= topDecade; decade += decadeStep) {
        const double at = y(std::pow(10.0, decade));
        svg += "<line x1=\"" + Format("%.1f", kLeft) + "\" y1=\"" + Format("%.1f", at) + "\" x2=\"" +
               Format("%.1f", kLeft + plotWidth) + "\" y2=\"" + Format("%.1f", at) +
               "\" stroke=\"#d8d8cc\" stroke-width=\"1\"/>\n";
        svg += "<text x=\"" + Format("%.1f", kLeft - 8.0) + "\" y=\"" + Format("%.1f", at + 4.0) +
               "\" text-anchor=\"end\" fill=\"#505050\">1e" + Format("%.0f", decade) + "</text>\n";
    }
    // Ticks along time.
    const double span = end / unit;
    // The largest power of ten within half the span, but no less than one unit. An hour's 60
    // minutes give 10 and ticks at 0, 10 up to 60.
    const double tickStep = std::max(1.0, std::pow(10.0, std::floor(std::log10(span / 2.0))));
    // More than ten steps would crowd the labels, so the step is doubled: 15 hours start from a
    // step of 1 and get ticks at 0, 2, 4 up to 14. The small allowance keeps a tick at the very
    // end when rounding leaves the span a hair short of it.
    for (double tick = 0.0; tick <= span + 1e-9; tick += tickStep * (span / tickStep > 10.0 ? 2.0 : 1.0)) {
        const double at = x(tick * unit);
        svg += "<line x1=\"" + Format("%.1f", at) + "\" y1=\"" + Format("%.1f", kTop + plotHeight) + "\" x2=\"" +
               Format("%.1f", at) + "\" y2=\"" + Format("%.1f", kTop + plotHeight + 5.0) +
               "\" stroke=\"#505050\"/>\n";
        svg += "<text x=\"" + Format("%.1f", at) + "\" y=\"" + Format("%.1f", kTop + plotHeight + 20.0) +
               "\" text-anchor=\"middle\" fill=\"#505050\">" + Format("%g", tick) + "</text>\n";
    }
    svg += "<text x=\"" + Format("%.1f", kLeft + plotWidth / 2.0) + "\" y=\"" + Format("%.1f", kHeight - 15.0) +
           "\" text-anchor=\"middle\" fill=\"#303030\">" + (hours ? "hours" : "minutes") +
           " on the game's clock</text>\n";
    svg += "<rect x=\"" + Format("%.1f", kLeft) + "\" y=\"" + Format("%.1f", kTop) + "\" width=\"" +
           Format("%.1f", plotWidth) + "\" height=\"" + Format("%.1f", plotHeight) +
           "\" fill=\"none\" stroke=\"#505050\"/>\n";

    // The milestone list is taken in its own order, so the last name found wins. It must be known
    // before the marking loop, which keeps the last branch even when its number is not a multiple
    // of five.
    std::string lastBranch;
    for (const Milestone& milestone : result.milestones) {
        if (milestone.name.rfind("branch ", 0) == 0) {
            lastBranch = milestone.name;
        }
    }
    // Labels that would touch the one before step down a row; past the last row only the line shows.
    constexpr double kLabelGap = 12.0;
    // The labels are turned to read downwards, so a row needs height for a name's length: four
    // rows of 95 take 380 of the plot's 430.
    constexpr double kLabelRow = 95.0;
    constexpr int kLabelRows = 4;
    // Each entry holds the x of the latest label in that row; starting far to the left leaves
    // every row free for its first label.
    std::vector<double> rowEnds(kLabelRows, -1e9);
    for (const Milestone& milestone : result.milestones) {
        if (!WorthMarking(milestone, lastBranch)) {
            continue;
        }
        const double at = x(milestone.time);
        svg += "<line x1=\"" + Format("%.1f", at) + "\" y1=\"" + Format("%.1f", kTop) + "\" x2=\"" +
               Format("%.1f", at) + "\" y2=\"" + Format("%.1f", kTop + plotHeight) +
               "\" stroke=\"#a07030\" stroke-dasharray=\"3,3\" stroke-width=\"1\"/>\n";
        for (int row = 0; row < kLabelRows; ++row) {
            // Labels at x = 100, 105 and 110 take rows 0, 1 and 2, and one at 113 returns to row
            // 0, being 13 past the label there. The gap is measured towards the right only, so
            // this packs well for milestones in order of time.
            if (at - rowEnds[static_cast<std::size_t>(row)] >= kLabelGap) {
                rowEnds[static_cast<std::size_t>(row)] = at;
                svg += "<text transform=\"translate(" + Format("%.1f", at + 3.0) + "," +
                       Format("%.1f", kTop + 4.0 + row * kLabelRow) + ") rotate(90)\" fill=\"#805020\" font-size=\"10\">" +
                       Escape(milestone.name) + "</text>\n";
                break;
            }
        }
    }
    // The income line averages the fruit earned over equal steps of time, so that a session
    // pattern's short visits and long absences read as the income they add up to.
    constexpr double kIncomeSteps = 240.0;
    // The value to draw is passed in as a function of the row, and x() and y() place it. The
    // income line is built separately below because its points are averages, not the run's own
    // rows.
    auto polyline = [&](auto value, const char* colour) {
        std::string points;
        for (const Sample& row : result.samples) {
            points += Format("%.1f", x(row.time)) + "," + Format("%.1f", y(value(row))) + " ";
        }
        return "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"2\" points=\"" +
               points + "\"/>\n";
    };
    svg += polyline([](const Sample& row) { return row.fruit; }, "#2f7d32");
    std::string points;
    // Steps at least twice the longest stretch between rows, the time away of a session pattern,
    // so that each step holds a visit.
    double longestSpan = 0.0;
    for (std::size_t i = 1; i < result.samples.size(); ++i) {
        longestSpan = std::max(longestSpan, result.samples[i].time - result.samples[i - 1].time);
    }
    // A day's run with rows close together averages over 86400 / 240 = 360 s. With absences of
    // 14400 s the second limit wins, and steps of 28800 s leave three points for the day.
    for (const Sample& row : AveragedIncome(result.samples, std::max(end / kIncomeSteps, 2.0 * longestSpan))) {
        points += Format("%.1f", x(row.time)) + "," + Format("%.1f", y(row.income)) + " ";
    }
    svg += "<polyline fill=\"none\" stroke=\"#1f5fa8\" stroke-width=\"2\" points=\"" + points + "\"/>\n";
    svg += "<text x=\"" + Format("%.1f", kLeft + plotWidth - 220.0) + "\" y=\"28\" fill=\"#2f7d32\">fruit</text>\n";
    svg += "<text x=\"" + Format("%.1f", kLeft + plotWidth - 160.0) +
           "\" y=\"28\" fill=\"#1f5fa8\">income (fruit/s, averaged)</text>\n";
    svg += "</svg>\n";
    return svg;
}

std::string CompareMilestones(const SimulationResult& first, const std::string& firstName,
                              const SimulationResult& second, const std::string& secondName) {
    std::vector<std::string> names;
    // Names come in the first run's order, followed by those that only the second run has, so a
    // milestone missing from one side still gets its line.
    for (const SimulationResult* result : {&first, &second}) {
        for (const Milestone& milestone : result->milestones) {
            if (std::find(names.begin(), names.end(), milestone.name) == names.end()) {
                names.push_back(milestone.name);
            }
        }
    }
    // Text that fills or exceeds its column still gets one space, so neighbours never run
    // together. The size is compared before subtracting because the unsigned difference would
    // otherwise wrap.
    auto column = [](std::string text, std::size_t width) {
        return text.size() < width ? text + std::string(width - text.size(), ' ') : text + " ";
    };
    // A long run name widens its own column, so the header and the values below it stay aligned.
    const std::size_t firstWidth = std::max<std::size_t>(16, firstName.size() + 2);
    const std::size_t secondWidth = std::max<std::size_t>(16, secondName.size() + 2);
    std::string text = column("milestone", 20) + column(firstName, firstWidth) + column(secondName, secondWidth) +
                       "change\n";
    for (const std::string& name : names) {
        const double a = first.TimeOf(name);
        const double b = second.TimeOf(name);
        std::string change = "-";
        // A difference needs both times; when either run lacks the milestone the dash stays.
        if (a >= 0.0 && b >= 0.0) {
            // Plus means the second run was later: 150 s against 90 s reads -1m00s, and equal
            // times read +0s.
            change = std::string(b >= a ? "+" : "-");
            change += Duration(std::abs(b - a));
        }
        text += column(name, 20) + column(Duration(a), firstWidth) + column(Duration(b), secondWidth) + change + "\n";
    }
    text += column("longest wait", 20) + column(Duration(first.longestWaitFirstHour), firstWidth) +
            column(Duration(second.longestWaitFirstHour), secondWidth) + "\n";
    return text;
}
