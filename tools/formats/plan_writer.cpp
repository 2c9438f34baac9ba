/*
 * Joins each definition's tokens with the separator into one line closed by NULLORDR, so one
 * without transitions still has four tokens; nothing is escaped.
 */
#include "formats/plan_writer.h"

namespace formats {

std::string PlanText(const std::vector<PlanDefinition> &plans, const std::string &separator, bool end_token)
{
    std::string text;
    for (const PlanDefinition &p : plans) {
        text += p.name + separator + p.target + separator + p.maneuver;
        for (const auto &t : p.transitions) text += separator + t.first + separator + t.second;
        text += separator + "NULLORDR\n";
    }
    if (end_token) text += "*\n";
    return text;
}

}  // namespace formats
