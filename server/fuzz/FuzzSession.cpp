/*
 * Turns raw fuzz input into steps and carries values from one answer into later requests. Parse
 * cuts the input into blocks and makes at most one step of each, skipping those it cannot use
 * instead of failing. Learn stores values of an answer in numbered slots, and Expand puts them in
 * place of @ marks, so a step can use a token or etag that did not exist when the input was
 * written.
 */
#include "server/fuzz/FuzzSession.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace qf::server::fuzz {
namespace {

std::string_view NextLine(std::string_view* text) {
    size_t end = text->find('\n');
    std::string_view line = text->substr(0, end);
    *text = end == std::string_view::npos ? std::string_view() : text->substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        size_t end = line.find(' ');
        words.push_back(line.substr(0, end));
        line = end == std::string_view::npos ? std::string_view() : line.substr(end);
    }
    return words;
}

// The separator takes its newlines with it: "a\n%%\nb" gives "a" and "b". An input ending in a
// separator gives a last empty block, which Parse skips.
std::vector<std::string_view> Blocks(std::string_view input) {
    std::vector<std::string_view> blocks;
    size_t start = 0;
    while (start <= input.size()) {
        size_t at = input.find("\n%%\n", start);
        blocks.push_back(input.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 4;
    }
    return blocks;
}

}  // namespace

std::vector<FuzzStep> FuzzSession::Parse(std::string_view input) {
    std::vector<FuzzStep> steps;
    for (std::string_view block : Blocks(input)) {
        if (steps.size() >= kMaxSteps) break;
        auto words = Words(NextLine(&block));
        if (words.empty()) continue;
        FuzzStep step;
        if (words[0] == "tick") {
            step.kind = FuzzStep::Kind::Tick;
            // "tick" alone is 1 second and "tick x" is 0, as strtol finds no digits; a huge number
            // saturates, and FuzzBackend::Run clamps it.
            step.seconds = words.size() > 1 ? std::strtol(std::string(words[1]).c_str(), nullptr, 10) : 1;
            steps.push_back(step);
            continue;
        }
        if (words[0] == "maintain") {
            step.kind = FuzzStep::Kind::Maintain;
            steps.push_back(step);
            continue;
        }
        if (words.size() < 3) continue;
        step.who = words[0];
        step.method = words[1];
        step.target = words[2];
        // Headers run up to the first blank line and the rest is the body, kept verbatim. With no
        // blank line the loop uses up the block and the body is empty.
        while (!block.empty()) {
            std::string_view line = NextLine(&block);
            if (line.empty()) break;
            size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            std::string_view value = line.substr(colon + 1);
            if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            step.headers[std::string(line.substr(0, colon))] = std::string(value);
        }
        step.body = std::string(block);
        steps.push_back(std::move(step));
    }
    return steps;
}

void FuzzMemory::Learn(const std::string& body) {
    auto answer = nlohmann::json::parse(body, nullptr, false);
    if (!answer.is_object()) return;
    const std::pair<const char*, int> keys[] = {
        {"idToken", 0}, {"refreshToken", 1}, {"serverAuthCode", 2}, {"credential", 3}, {"etag", 5}};
    for (const auto& [key, slot] : keys) {
        auto found = answer.find(key);
        // An absent or non-string key leaves its slot alone, so a later answer without it does not
        // erase what was learnt.
        if (found != answer.end() && found->is_string()) values_[slot] = found->get<std::string>();
    }
    auto link = answer.find("shortLink");
    if (link != answer.end() && link->is_string()) {
        const std::string& text = link->get_ref<const std::string&>();
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is kept.
        values_[4] = text.substr(text.rfind('/') + 1);
    }
}

std::string FuzzMemory::Expand(const std::string& text, const std::vector<std::string>& uids) const {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] != '@' || next == '\0') {
            out += text[i];
            continue;
        }
        const std::string* value = nullptr;
        if (next >= '0' && next <= '2' && static_cast<size_t>(next - '0') < uids.size()) value = &uids[next - '0'];
        if (next == 't') value = &values_[0];
        if (next == 'r') value = &values_[1];
        if (next == 's') value = &values_[2];
        if (next == 'k') value = &values_[3];
        if (next == 'l') value = &values_[4];
        if (next == 'e') value = &values_[5];
        // An unknown mark keeps its "@" and the next character is looked at afresh: "@@t" gives
        // "@" and then the value of slot 0. Inserted values are not scanned again.
        if (!value) {
            out += text[i];
            continue;
        }
        out += *value;
        ++i;
    }
    return out;
}

}  // namespace qf::server::fuzz
