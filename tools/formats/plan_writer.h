// Writes the plan file's text form: one definition a line (name, target kind, manoeuvre, then
// order and next-plan pairs, then "NULLORDR"), then the end token "*".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace formats {

struct PlanDefinition {
    std::string name, target, maneuver;
    std::vector<std::pair<std::string, std::string>> transitions;  // order, next plan
};

// `separator` stands between the tokens of a line; without `end_token` the text has no "*".
std::string PlanText(const std::vector<PlanDefinition> &plans, const std::string &separator = " ",
                     bool end_token = true);

}  // namespace formats
