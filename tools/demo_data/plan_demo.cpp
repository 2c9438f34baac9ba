// The demo data's plan file "paiplan.pln": every built-in plan defined. Every plan that flies a
// manoeuvre runs it through the update-course order, whose firing (a manoeuvre or an evasion
// finished) restarts the plan or moves on. Leaders fly their course and go home once its laps are
// flown; followers keep to their leader; arrivals join their order's plan; attackers scan for
// targets, fire, jink from hits and run in again after each break-away until no target is left or
// to come, then go home; waiting craft leave at their departure; starships man their turrets and
// launchers; in the battle station craft ride the player's path; the plans the demo missions do
// not need simply cruise. Every plan ends by taking up a command given to its craft.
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
        // An evasion ends back on the course; the course is done once its laps are flown.
        {"formldr1pln",
         {"formldr1pln",
          "NORMALTARGET",
          "CRUISEMANR",
          {{"UNDERATTACKORDR", "nullpln"}, {"COMPLETEGOHOMEORDR", "flyhomepln"}, {"UPDATECOURSEORDR", "formldr1pln"}}}},
        {"formflw1pln",
         {"formflw1pln",
          "NULLTARGET",
          "FOLLOWLEADERMANR",
          {{"LEADERDEADORDR", "formldr1pln"}, {"UPDATECOURSEORDR", "formflw1pln"}}}},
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
        // Wingmen of an attacking leader fight on their own and run in again after each run.
        {"capflw1pln",
         {"capflw1pln",
          "NULLTARGET",
          "ATTACKMANR",
          {{"SCANFORTARGETORDR", "nullpln"},
           {"FIGHTERSHOOTORDR", "nullpln"},
           {"AVOIDHITORDR", "nullpln"},
           {"LEADERDEADORDR", "capfreeldr1pln"},
           {"COMPLETEGOHOMEORDR", "flyhomepln"},
           {"BREAKOFFORDR", "capflw1pln"},
           {"UPDATECOURSEORDR", "capflw1pln"}}}},
        {"capfreeldr1pln",
         {"capfreeldr1pln",
          "NULLTARGET",
          "ATTACKMANR",
          {{"SCANFORTARGETORDR", "nullpln"},
           {"FIGHTERSHOOTORDR", "nullpln"},
           {"ABORTMISSIONORDR", "flyhomepln"},
           {"AVOIDHITORDR", "nullpln"},
           {"COMPLETEGOHOMEORDR", "flyhomepln"},
           {"BREAKOFFORDR", "capfreeldr1pln"},
           {"UPDATECOURSEORDR", "capfreeldr1pln"}}}},
        // A wingman told to attack the player's target keeps that target (the command set it) and
        // runs in on it again after each break-away.
        {"playercapldr2pln",
         {"playercapldr2pln",
          "NULLTARGET",
          "ATTACKMANR",
          {{"FIGHTERSHOOTORDR", "nullpln"},
           {"AVOIDHITORDR", "nullpln"},
           {"BREAKOFFORDR", "playercapldr2pln"},
           {"UPDATECOURSEORDR", "playercapldr2pln"}}}},
        // Large craft fight with their turrets and defence launchers while they fly their course.
        {"starshipattackpln",
         {"starshipattackpln",
          "NORMALTARGET",
          "CRUISEMANR",
          {{"GUNNERSELFDEFENSEORDR", "nullpln"},
           {"GUNNEROFFENSEORDR", "nullpln"},
           {"MISSILEDEFENSEORDR", "nullpln"},
           {"UPDATECOURSEORDR", "starshipattackpln"}}}},
        {"starshipprotectpln",
         {"starshipprotectpln",
          "NORMALTARGET",
          "CRUISEMANR",
          {{"GUNNERSELFDEFENSEORDR", "nullpln"},
           {"GUNNEROFFENSEORDR", "nullpln"},
           {"MISSILEDEFENSEORDR", "nullpln"},
           {"UPDATECOURSEORDR", "starshipprotectpln"}}}},
        // Home is the mothership's hangar, or hyperspace for a craft that can jump.
        {"flyhomepln",
         {"flyhomepln",
          "HOMETARGET",
          "HEADTOWARDMANR",
          {{"FLYHOMEORDR", "enterhangarpln"},
           {"HYPERSPACEORDR", "hyperspacepln"},
           {"UPDATECOURSEORDR", "flyhomepln"}}}},
        {"enterhangarpln",
         {"enterhangarpln",
          "HOMETARGET",
          "HEADTOWARDMANR",
          {{"ENTERHANGARORDR", "disappearpln"}, {"UPDATECOURSEORDR", "enterhangarpln"}}}},
        // Arrivals take up their order's own plan.
        {"exithangarpln", {"exithangarpln", "NULLTARGET", "OUTOFHANGARMANR", {{"UPDATECOURSEORDR", "variablepln"}}}},
        {"outofhyperspacepln",
         {"outofhyperspacepln", "NULLTARGET", "OUTOFHYPERSPACEMANR", {{"UPDATECOURSEORDR", "variablepln"}}}},
        {"hyperspacepln",
         {"hyperspacepln", "HOMETARGET", "INTOHYPERSPACEMANR", {{"UPDATECOURSEORDR", "disappearpln"}}}},
        {"disappearpln", {"disappearpln", "NULLTARGET", "STOPMANR", {{"DISAPPEARORDR", "nullpln"}}}},
        {"orbitpln", {"orbitpln", "NORMALTARGET", "ORBITMANR", {{"UPDATECOURSEORDR", "orbitpln"}}}},
        // Inside the battle station the craft ride the player's path until they are let go.
        {"tarnholdfollowpln",
         {"tarnholdfollowpln", "NULLTARGET", "TARNHOLDFOLLOWMANR", {{"UPDATECOURSEORDR", "tarnholdfollowpln"}}}},
    };
    std::vector<PlanDefinition> plans;
    for (int i = 0; g_builtinPlanNameTable[i][0]; i++) {
        const auto found = own.find(g_builtinPlanNameTable[i]);
        plans.push_back(found != own.end() ? found->second
                                           : PlanDefinition{g_builtinPlanNameTable[i],
                                                            "NORMALTARGET",
                                                            "CRUISEMANR",
                                                            {{"UNDERATTACKORDR", "nullpln"},
                                                             {"UPDATECOURSEORDR", g_builtinPlanNameTable[i]}}});
        // A command given to the craft (a wingman order, the battle station's follow mode and its
        // release) is taken up whatever the craft flies, once no order before it moves the craft on.
        std::vector<std::pair<std::string, std::string>> &orders = plans.back().transitions;
        orders.push_back({"COMMANDFROMPLAYERORDR", "variablepln"});
    }
    return formats::WriteText(root, "paiplan.pln", formats::PlanText(plans));
}
