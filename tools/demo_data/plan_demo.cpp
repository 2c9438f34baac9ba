// The demo data's plan file "paiplan.pln": every built-in plan defined. Leaders fly their course
// and go home through the hangar, followers keep to their leader, arrivals join the course,
// attackers scan for targets and fire, jink from hits, break off and go home when their group's
// abort condition holds, waiting craft leave at their departure, starships man their turrets and
// launchers; the plans the demo missions do not need simply cruise.
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "ai/pai_plan.h"
#include "formats/file_tree.h"
#include "formats/plan_writer.h"

int WritePlanDemo(const std::string &root)
{
    using formats::PlanDefinition;
    const std::map<std::string, PlanDefinition> own = {
        {"nullpln", {"nullpln", "NULLTARGET", "NULLMANR", {}}},
        {"variablepln", {"variablepln", "NULLTARGET", "NULLMANR", {}}},
        {"waitpln",
         {"waitpln", "NULLTARGET", "WAITMANR", {{"UNDERATTACKORDR", "capldr1pln"}, {"STOPGOHOMEORDR", "flyhomepln"}}}},
        {"formldr1pln",
         {"formldr1pln",
          "NORMALTARGET",
          "CRUISEMANR",
          {{"UNDERATTACKORDR", "capldr1pln"}, {"UPDATECOURSEORDR", "flyhomepln"}}}},
        {"formflw1pln", {"formflw1pln", "NULLTARGET", "FOLLOWLEADERMANR", {{"LEADERDEADORDR", "formldr1pln"}}}},
        {"capldr1pln",
         {"capldr1pln",
          "NULLTARGET",
          "ATTACKMANR",
          {{"SCANFORTARGETORDR", "nullpln"},
           {"FIGHTERSHOOTORDR", "nullpln"},
           {"ABORTMISSIONORDR", "flyhomepln"},
           {"AVOIDHITORDR", "nullpln"},
           {"BREAKOFFORDR", "formldr1pln"},
           {"UPDATECOURSEORDR", "formldr1pln"}}}},
        // Wingmen of an attacking leader fight on their own.
        {"capflw1pln",
         {"capflw1pln",
          "NULLTARGET",
          "ATTACKMANR",
          {{"SCANFORTARGETORDR", "nullpln"},
           {"FIGHTERSHOOTORDR", "nullpln"},
           {"AVOIDHITORDR", "nullpln"},
           {"LEADERDEADORDR", "capfreeldr1pln"}}}},
        {"capfreeldr1pln",
         {"capfreeldr1pln",
          "NULLTARGET",
          "ATTACKMANR",
          {{"SCANFORTARGETORDR", "nullpln"},
           {"FIGHTERSHOOTORDR", "nullpln"},
           {"ABORTMISSIONORDR", "flyhomepln"},
           {"AVOIDHITORDR", "nullpln"},
           {"BREAKOFFORDR", "formldr1pln"},
           {"UPDATECOURSEORDR", "formldr1pln"}}}},
        // Large craft fight with their turrets and defence launchers while they fly their course.
        {"starshipattackpln",
         {"starshipattackpln",
          "NORMALTARGET",
          "CRUISEMANR",
          {{"GUNNERSELFDEFENSEORDR", "nullpln"}, {"GUNNEROFFENSEORDR", "nullpln"}, {"MISSILEDEFENSEORDR", "nullpln"}}}},
        {"starshipprotectpln",
         {"starshipprotectpln",
          "NORMALTARGET",
          "CRUISEMANR",
          {{"GUNNERSELFDEFENSEORDR", "nullpln"}, {"GUNNEROFFENSEORDR", "nullpln"}, {"MISSILEDEFENSEORDR", "nullpln"}}}},
        {"flyhomepln", {"flyhomepln", "HOMETARGET", "HEADTOWARDMANR", {{"UPDATECOURSEORDR", "enterhangarpln"}}}},
        {"enterhangarpln", {"enterhangarpln", "HOMETARGET", "HEADTOWARDMANR", {{"ENTERHANGARORDR", "disappearpln"}}}},
        // Arrivals take up their order's own plan.
        {"exithangarpln", {"exithangarpln", "NULLTARGET", "OUTOFHANGARMANR", {{"UPDATECOURSEORDR", "variablepln"}}}},
        {"outofhyperspacepln",
         {"outofhyperspacepln", "NULLTARGET", "OUTOFHYPERSPACEMANR", {{"UPDATECOURSEORDR", "variablepln"}}}},
        {"hyperspacepln",
         {"hyperspacepln", "HOMETARGET", "INTOHYPERSPACEMANR", {{"UPDATECOURSEORDR", "disappearpln"}}}},
        {"disappearpln", {"disappearpln", "NULLTARGET", "STOPMANR", {{"DISAPPEARORDR", "nullpln"}}}},
        {"orbitpln", {"orbitpln", "NORMALTARGET", "ORBITMANR", {}}},
    };
    std::vector<PlanDefinition> plans;
    for (int i = 0; g_builtinPlanNameTable[i][0]; i++) {
        const auto found = own.find(g_builtinPlanNameTable[i]);
        plans.push_back(
            found != own.end()
                ? found->second
                : PlanDefinition{
                      g_builtinPlanNameTable[i], "NORMALTARGET", "CRUISEMANR", {{"UNDERATTACKORDR", "nullpln"}}});
    }
    return formats::WriteText(root, "paiplan.pln", formats::PlanText(plans));
}
