// The front-end strings each room reads by number, one list a room. A row is
// X(name, first string, count): the name the room's code uses, the string's number, and how many
// strings from it on the room reads (a title picked by a rating, a place or a level). A room
// makes its names with `enum { <ROOM>_STRINGS(ROOM_STRING_NAME) };`, and the data check walks the
// same lists, so a string a room reads by one of these names is always one the check looks for.
#pragma once

// Turns the per-room lists below into enumerators, or into whatever else the macro passed as X
// makes of a row; a list produces no code until it is expanded. This helper keeps the name and
// first number and drops the count, so X(STRING_OOB, 933, 1) becomes STRING_OOB = (933), and an
// indexed string is read as name plus value. The lists reuse names with different numbers:
// STRING_BACK is 109, 693 or 739, STRING_YES 410 or 417. Two lists that share a name therefore
// cannot be expanded into enums in the same scope.
#define ROOM_STRING_NAME(name, first, count) name = (first),

// The craft figures the briefing map's panel and the tech library both show: a label and its unit.
#define CRAFT_FIGURE_STRINGS(X)                                                     \
    X(STRING_SPEED, 370, 1)                                                         \
    X(STRING_ACCELERATION, 371, 1)                                                  \
    X(STRING_TURN_RATE, 372, 1)                                                     \
    X(STRING_WEAPONS, 373, 1)                                                       \
    X(STRING_WARHEADS, 374, 1)                                                      \
    X(STRING_SIZE, 375, 1)                                                          \
    X(STRING_CLASS, 376, 1)                                                         \
    X(STRING_SHIELD, 377, 1)                                                        \
    X(STRING_HULL, 378, 1)                                                          \
    X(STRING_SPEED_UNIT, 400, 1)                                                    \
    X(STRING_ACCELERATION_UNIT, 401, 1)                                             \
    X(STRING_AND, 402, 1)                                                           \
    X(STRING_GUNS, 403, 1)                                                          \
    X(STRING_NUMBER_WORDS, 404, 1) /* + a gun count: the check adds each craft's */ \
    X(STRING_KILOMETRES, 409, 1)                                                    \
    X(STRING_METRES, 592, 1)                                                        \
    X(STRING_HULL_UNIT, 593, 1)                                                     \
    X(STRING_TURN_RATE_UNIT, 594, 1)                                                \
    X(STRING_SHIELD_UNIT, 595, 1)

// The last entry passes X on to the shared craft list, so one expansion yields these two rows and
// the 19 shared ones. It is a macro call, not a row, and so has no number or count of its own. A
// row added to CRAFT_FIGURE_STRINGS also lands in TECH_LIBRARY_STRINGS, and its name must be new
// to both lists or an enum made from either fails to compile. The shared STRING_NUMBER_WORDS
// starts at 404 and STRING_KILOMETRES is 409, so a gun count of 4 reads 408 and a count of 5 would
// already read the unit.
#define BRIEFING_MAP_STRINGS(X)    \
    X(PAGE_STRING, 528, 1)         \
    X(STRING_FLIGHT_GROUP, 369, 1) \
    CRAFT_FIGURE_STRINGS(X)

// Notes inside a list must be block comments. The backslashes join the rows into one long line
// before comments are removed, so a // note would swallow every row after it.
// STRING_SQUADRON_FIRST is a base: squadron byte 0 reads 727 and byte 1 would read 728, while the
// count of 1 covers 727 alone, so a mission with another byte needs a wider count here. String 934
// is also the first of the STRING_VANTREL titles, and 912 and 913 serve the mission briefing as
// well, so rewording one of them changes those rooms too.
#define BRIEFING_ROOM_STRINGS(X)                                                        \
    X(STRING_OOB, 933, 1)                                                               \
    X(STRING_OOB_FAMILY, 934, 1)                                                        \
    X(STRING_TEXT_HEADING, 912, 1)                                                      \
    X(STRING_TEXT_HEADING_FAMILY, 913, 1)                                               \
    X(STRING_SQUADRON_FIRST, 727, 1) /* + the mission's squadron byte: 0 in the demo */ \
    X(STRING_BRIEFING_BUTTON, 358, 1)

// Plain captions, with no value added to any number. Several are the same string under another
// name: 693 is STRING_BACK in the briefing, debriefing and set-up lists, 884 is their
// STRING_BACK_TO_CONCOURSE, and 1210 is the concourse's STRING_FILM_DOOR. A new text for one of
// these numbers shows in all those places. To change this room alone, point its row at a different
// number.
#define COMBAT_SIM_MENU_STRINGS(X) \
    X(STRING_SINGLE, 334, 1)       \
    X(STRING_MULTI, 335, 1)        \
    X(STRING_DOOR, 693, 1)         \
    X(STRING_LEAVE, 884, 1)        \
    X(STRING_FILM_ROOM, 1210, 1)

// The doors and the robot take 879 to 883 in a run, yet they are five rows with a count of 1,
// because the sixth caption, the film door, lies far off at 1210 and no door index could be added
// to one base. Keep using the names and not 879 plus a door number. The answers 410 and 20 are
// shared widely: 410 is also the film prompt's STRING_SAVE and the mission list's STRING_RETRY,
// and 20 is also STRING_CANCEL, so their wording has to suit all of these.
#define CONCOURSE_STRINGS(X)        \
    X(STRING_OBSTACLE_DOOR, 879, 1) \
    X(STRING_COMBAT_DOOR, 880, 1)   \
    X(STRING_TOUR_DOOR, 881, 1)     \
    X(STRING_ROBOT, 882, 1)         \
    X(STRING_TECH_DOOR, 883, 1)     \
    X(STRING_FILM_DOOR, 1210, 1)    \
    X(STRING_YES, 410, 1)           \
    X(STRING_NO, 20, 1)

// Several ranges here end right against another string, so an index past its range shows a wrong
// text and not an empty one. Rating 24 reads 22 + 24 = 46, and ladder level 8 reads 888 + 8 = 896.
// Crescent level 6 reads 940, and a level of 7 would read 941, the first battle medal. Trophies
// start at 1026 and STRING_AMBERVANE is 1077, so a mission id of 51 would land on it. Medals and
// trophies keep a count of 1 because the numbers in use depend on which pictures exist.
#define FAMILY_ROOM_STRINGS(X)                                                                      \
    X(STRING_MONITOR, 6, 1)                                                                         \
    X(STRING_RATING_TITLES, 22, 25) /* + the rating, 0 to 24 */                                     \
    X(STRING_BACK, 109, 1)                                                                          \
    X(STRING_DOOR_CONCOURSE, 726, 1)                                                                \
    X(STRING_PAGE_TOUR, 727, 1)                                                                     \
    X(STRING_PAGE_FAMILY, 728, 1)                                                                   \
    X(STRING_PAGE_COMBAT, 729, 1)                                                                   \
    X(STRING_DOOR_COMBAT_SIM, 880, 1)                                                               \
    X(STRING_DOOR_BRIEFING, 886, 1)                                                                 \
    X(STRING_RANK_TITLES, 888, 9) /* + the score ladder's level, 0 to 8 */                          \
    X(STRING_PAGE_EMAIL, 907, 1)                                                                    \
    X(STRING_VANTREL, 934, 7)       /* + the crescent level, 0 to 6 */                              \
    X(STRING_BATTLE_MEDALS, 941, 1) /* + the medal: each medal's is checked beside its picture */   \
    X(STRING_MEDAL_CASE, 1025, 1)                                                                   \
    X(STRING_TROPHIES, 1026, 1) /* + the mission id: each trophy's is checked beside its picture */ \
    X(STRING_AMBERVANE, 1077, 1)                                                                    \
    X(STRING_COLOGNE, 1078, 1)

// The skirmish counters are split into two rows because this room leaves out two of them: 251 is
// read, 252 and 253 are not, and the count of 3 from 254 covers 254, 255 and 256. The debriefing
// pages read all six from 251 in one row. STRING_SQUADRONS uses the same base, 727, as the
// briefing room, so squadron byte 2 reads 729 in both. That range overlaps the family room's page
// titles, which use 727 to 729 by name.
#define FAMILY_TRANSPORT_ROOM_STRINGS(X)                      \
    X(STRING_RATING_TITLES, 22, 25) /* + the rating */        \
    X(STRING_RANK_TITLES, 888, 9)   /* + the ladder level */  \
    X(STRING_SQUADRONS, 727, 1)     /* + the squadron byte */ \
    X(STRING_NO_MISSION, 900, 1)                              \
    X(STRING_SQUADRON_LABEL, 898, 1)                          \
    X(STRING_SCORE, 10, 1)                                    \
    X(STRING_MISSION_SCORE, 1145, 1)                          \
    X(STRING_RATING, 238, 1)                                  \
    X(STRING_PROGRESS, 239, 1)                                \
    X(STRING_KILLS, 188, 1)                                   \
    X(STRING_ASSISTS, 243, 1)                                 \
    X(STRING_SKIRMISH_FIRST, 251, 1)                          \
    X(STRING_SKIRMISH_FOURTH, 254, 3) /* three counters */    \
    X(STRING_BY_CRAFT, 248, 1)

// The delete question is three rows of one string, 1207 to 1209, where other rooms give a dialog
// one row with a count of 3. Both forms cover the same strings, but here the code has a name for
// each line and need not add 0, 1 or 2, so the three could be renumbered apart. STRING_BACK is
// 739, as on the datapad's screens, and not the 693 of the briefing and set-up rooms. STRING_PLAY
// is 1205, while the mission briefing's row of that name is 449.
#define FILM_ROOM_STRINGS(X)    \
    X(STRING_TITLE, 1206, 1)    \
    X(STRING_BACK, 739, 1)      \
    X(STRING_PLAY, 1205, 1)     \
    X(STRING_LOAD, 870, 1)      \
    X(STRING_DELETE, 1021, 1)   \
    X(STRING_DELETE_1, 1207, 1) \
    X(STRING_DELETE_2, 1208, 1) \
    X(STRING_DELETE_3, 1209, 1) \
    X(STRING_YES, 410, 1)       \
    X(STRING_NO, 20, 1)

// The melee's goal type indexes two pairs: type 1 reads its kind at 1171 + 1 = 1172 and its text
// at 1174 + 1 = 1175. Neither pair has room to grow in place. A type of 2 would read 1173, the
// heading, and 1176, which the settings strip uses as STRING_TIME_LIMIT. Team goals are a separate
// scale: goals 0 to 2 read 949 to 951 here, while the set-up room's player list goes on to goal 4
// at 953. A new team goal shown before a flight needs the larger count in this list too.
#define FLIGHT_HANDOVER_STRINGS(X)                                     \
    X(STRING_GET_READY, 108, 1)                                        \
    X(STRING_FILM, 1204, 1)                                            \
    X(STRING_SKIRMISH, 694, 1)                                         \
    X(STRING_GOAL_HEADING, 1173, 1)                                    \
    X(STRING_GOAL_KIND, 1171, 2) /* + the melee's goal type, 0 or 1 */ \
    X(STRING_GOAL_TEXT, 1174, 2) /* + the goal type */                 \
    X(STRING_GOAL_ALL, 1177, 1)                                        \
    X(STRING_TEAM_GOAL, 949, 3) /* + a team's goal, 0 to 2 */          \
    X(STRING_TEAM, 120, 1)                                             \
    X(STRING_RATING_FIRST, 22, 25) /* + the pilot's rating */

// Four column and tip captions, 908 to 911, each read by its own name with nothing added. Their
// neighbours belong to other screens: 907 is the family room's STRING_PAGE_EMAIL and 912 the
// heading of the briefing notes. A fifth caption therefore cannot simply take the next number.
#define FRONTEND_EMAIL_STRINGS(X) \
    X(STRING_SENDER, 908, 1)      \
    X(STRING_SUBJECT, 909, 1)     \
    X(STRING_DATE, 910, 1)        \
    X(STRING_STATUS_TIP, 911, 1)

// Team 0 reads 840 and team 7 reads 847, so the team must be checked against eight before it is
// added. Nothing marks the end of the range: 848 is a real string, the ninth of the sixteen slot
// names that SETUP_SLOTS_STRINGS reads from the same base. The default team names and the first
// eight flight group names are thus the same strings, and a new wording changes both.
// MISSION_SETUP_SKM_STRINGS has the same row and should keep the same base and count.
#define FRONTEND_MISSION_STRINGS(X) X(STRING_FIRST_TEAM_NAME, 840, 8) /* + the team, 0 to 7 */

// The way out of the briefing has several captions, a row for each: 665 to the map, 161 to the
// set-up room, 884 to the concourse, 693 for a plain step back and 107 to leave a session. The two
// questions have a count of 3 because a dialog shows three strings in a row: the host's are 618 to
// 620 and the client's 443 to 445. The strings after them, 621 and 446, are the set-up room's
// latency label and the host's leave question, so a fourth line cannot be had by raising the
// count.
#define MISSION_BRIEFING_STRINGS(X)                                 \
    X(STRING_TEAM_PREFIX, 110, 1)                                   \
    X(STRING_PLAY, 449, 1)                                          \
    X(STRING_PAUSE, 111, 1)                                         \
    X(STRING_NEXT_CAPTION, 112, 1)                                  \
    X(STRING_START_OVER, 113, 1)                                    \
    X(STRING_BACK_TO_MAP, 665, 1)                                   \
    X(STRING_BRIEFING_NOTES, 912, 1)                                \
    X(STRING_FAMILY_NOTES, 913, 1)                                  \
    X(STRING_LAUNCH, 103, 1)                                        \
    X(STRING_LAUNCH_TOUR, 1016, 1)                                  \
    X(STRING_BACK_TO_SETUP, 161, 1)                                 \
    X(STRING_BACK_TO_CONCOURSE, 884, 1)                             \
    X(STRING_BACK, 693, 1)                                          \
    X(STRING_LEAVE_SESSION, 107, 1)                                 \
    X(STRING_HOST_BACK_QUESTION, 618, 3)   /* the dialog's lines */ \
    X(STRING_CLIENT_BACK_QUESTION, 443, 3) /* the dialog's lines */ \
    X(STRING_YES, 410, 1)                                           \
    X(STRING_NO, 20, 1)

// The two wordings lie back to back, 955 to 957 and 958 to 960, so the second is the first plus 3.
// A wording has to be taken whole: starting one string late, at 956, would end on 958, the first
// line of the other. As chance picks the wording, a missing string in the second set could go
// unseen through many runs, which is why both rows carry their full count.
#define MISSION_DEBRIEF_STRINGS(X)                                           \
    X(STRING_SKIP_QUESTION, 955, 3)       /* the dialog's lines */           \
    X(STRING_SKIP_QUESTION_OTHER, 958, 3) /* the other wording, by chance */ \
    X(STRING_YES, 410, 1)                                                    \
    X(STRING_NO, 20, 1)

// Medals are counted from 1 here, so the code takes one off before adding: medal 1 reads 941 and
// medal 2 reads 942. Medal 0, which stands for no string, would read 940, the title of crescent
// level 6, so it must be sorted out before the sum. The crescent level counts from 0 and is added
// as it is, 934 to 940. A saved pilot needs one string, 601, but a failed save shows three, 604 to
// 606. The fly-again question likewise takes 1183 to 1185, and 1186 already belongs to the
// settings strip.
#define MISSION_DEBRIEF_ROOM_STRINGS(X)                                                      \
    X(STRING_FLY_AGAIN, 359, 1)                                                              \
    X(STRING_TOUR_FLY_AGAIN_QUESTION, 1183, 3) /* the dialog's lines */                      \
    X(STRING_BACK, 693, 1)                                                                   \
    X(STRING_BACK_TO_CONCOURSE, 884, 1)                                                      \
    X(STRING_BACK_TO_SETUP, 161, 1)                                                          \
    X(STRING_BACK_DISCONNECTED, 109, 1)                                                      \
    X(STRING_LEAVE_SESSION, 582, 1)                                                          \
    X(STRING_CLIENT_BACK_QUESTION, 443, 3) /* the dialog's lines */                          \
    X(STRING_LEAVE, 954, 1)                                                                  \
    X(STRING_TITLE, 614, 1)                                                                  \
    X(STRING_PILOT_SAVED, 601, 1)                                                            \
    X(STRING_PILOT_NOT_SAVED, 604, 3) /* the dialog's lines */                               \
    X(STRING_BATTLE_MEDALS, 941, 1)   /* + the medal less one: checked beside its picture */ \
    X(STRING_VANTREL, 934, 7)         /* + the crescent level, 0 to 6 */                     \
    X(STRING_YES, 410, 1)                                                                    \
    X(STRING_NO, 20, 1)

// One rating picks from two sets of 25 that lie 32 apart: rating 3 reads the name at 57 and the
// title at 25, and rating 24 reads 78 and 46. Keep the sets equal in length and order, or the name
// and title of a pilot would disagree. A team's place counts from 0, so first place reads 208 and
// eighth 215. The six skirmish rows take 251 to 256, and 257 is STRING_TEAM_FINISHED, so a seventh
// figure needs a number of its own. STRING_DEMOTED and STRING_PROMOTED are 264 and 266, not
// neighbours.
#define MISSION_DEBRIEF_PAGES_STRINGS(X)                             \
    X(STRING_RATING_NAMES, 54, 25)  /* + the rating */               \
    X(STRING_RATING_TITLES, 22, 25) /* + the rating */               \
    X(STRING_PLACES, 208, 8)        /* + the team's place, 0 to 7 */ \
    X(STRING_OVERVIEW, 201, 1)                                       \
    X(STRING_STATISTICS, 202, 1)                                     \
    X(STRING_RESULTS_TAB, 687, 1)                                    \
    X(STRING_HINTS, 906, 1)                                          \
    X(STRING_RESULTS_WON, 905, 1)                                    \
    X(STRING_RESULTS_LOST, 904, 1)                                   \
    X(STRING_NO_GOALS, 1189, 1)                                      \
    X(STRING_CRAFT, 430, 1)                                          \
    X(STRING_PILOT, 429, 1)                                          \
    X(STRING_DESTROYED, 985, 1)                                      \
    X(STRING_SCORE, 220, 1)                                          \
    X(STRING_KILLS, 226, 1)                                          \
    X(STRING_LOSSES, 427, 1)                                         \
    X(STRING_TEAM_FINISHED, 257, 1)                                  \
    X(STRING_PLACE_OF, 225, 1)                                       \
    X(STRING_PILOT_RANKING, 258, 1)                                  \
    X(STRING_TEAM_RANKING, 571, 1)                                   \
    X(STRING_OUTCOME, 259, 1)                                        \
    X(STRING_WON_IN, 260, 1)                                         \
    X(STRING_COMPLETE, 237, 1)                                       \
    X(STRING_FAILED, 261, 1)                                         \
    X(STRING_SCORE_LINE, 223, 1)                                     \
    X(STRING_MISSION_SCORE, 1145, 1)                                 \
    X(STRING_DEMOTED, 264, 1)                                        \
    X(STRING_PROMOTED, 266, 1)                                       \
    X(STRING_FLIGHT_RECORD, 240, 1)                                  \
    X(STRING_KILLS_LINE, 188, 1)                                     \
    X(STRING_PLAYER_KILLS, 241, 1)                                   \
    X(STRING_OTHER_KILLS, 242, 1)                                    \
    X(STRING_ASSISTS, 243, 1)                                        \
    X(STRING_BY_RATING, 247, 1)                                      \
    X(STRING_BY_CRAFT, 248, 1)                                       \
    X(STRING_SKIRMISH_RECORD, 250, 1)                                \
    X(STRING_SKIRMISH_FIRST, 251, 6) /* six figure rows */           \
    X(STRING_LOST_TO_PILOTS, 278, 1)

// Three rows here have similar names and must not be mixed: STRING_CLASS_LABEL is 366,
// STRING_CLASS comes from the shared craft list as 376, and STRING_CLASS_NAMES is the base to
// which a craft's class is added. Class 0 reads 379 and class 3 reads 382; class 21 would reach
// 400, the speed unit. The count stays 1 because the classes in use come from the craft and not
// from this list. The shared list has to stay last or be followed by a backslash, like any other
// row.
#define TECH_LIBRARY_STRINGS(X)                                                          \
    X(STRING_LOADING, 730, 1)                                                            \
    X(STRING_BACK, 693, 1)                                                               \
    X(STRING_CLASS_NAMES, 379, 1) /* + the craft's class: the check adds each craft's */ \
    X(STRING_CLASS_LABEL, 366, 1)                                                        \
    X(STRING_FIRST_DETAIL, 367, 1)                                                       \
    X(STRING_SECOND_DETAIL, 368, 1)                                                      \
    X(STRING_LIGHTING, 185, 1)                                                           \
    X(STRING_ZOOM, 930, 1)                                                               \
    X(STRING_NEXT_CRAFT, 929, 1)                                                         \
    X(STRING_NEXT_GENUS, 928, 1)                                                         \
    CRAFT_FIGURE_STRINGS(X)

// The host's question, 446 to 448, follows straight after the client's, 443 to 445, so a count of
// 4 on the client's row would take in the host's first line. The datapad's exit question reads the
// same six strings, and a new wording must make sense in both places. STRING_NOT_READY, 461, comes
// before STRING_READY, 462: a ready flag of 0 or 1 can be added to the first but not to the
// second, where a 1 would read 463.
#define MISSION_SETUP_ROOM_STRINGS(X)                                \
    X(STRING_SKIRMISH, 694, 1)                                       \
    X(STRING_MISSION, 234, 1)                                        \
    X(STRING_BACK_TO_CONCOURSE, 884, 1)                              \
    X(STRING_BACK, 693, 1)                                           \
    X(STRING_BRIEFING, 358, 1)                                       \
    X(STRING_BEGIN, 585, 1)                                          \
    X(STRING_QUICK_START, 539, 1)                                    \
    X(STRING_LEAVE, 160, 1)                                          \
    X(STRING_HOST_LEAVE_QUESTION, 446, 3)   /* the dialog's lines */ \
    X(STRING_CLIENT_LEAVE_QUESTION, 443, 3) /* the dialog's lines */ \
    X(STRING_READY, 462, 1)                                          \
    X(STRING_NOT_READY, 461, 1)                                      \
    X(STRING_BACK_TO_BATTLE, 1014, 1)                                \
    X(STRING_YES, 410, 1)                                            \
    X(STRING_NO, 20, 1)

// The record level counts from 1: level 1 reads 540 and level 4 reads 543. Level 0 would read 539,
// the set-up room's STRING_QUICK_START, so a mission without a level must skip the sum. Within an
// arrow pair the left tip comes first, so STRING_ARROWS_A is 1135 for left and 1136 for right; the
// settings strip uses pair B, 1137, as its STRING_MISSION_ARROWS. The three record rows are named
// one by one because 342, 1147 and 343 do not run on: the first plus 1 would give the third row's
// label.
#define MISSION_SETUP_PANELS_STRINGS(X)                                           \
    X(STRING_NO_DESCRIPTION, 1170, 1)                                             \
    X(STRING_SKIRMISH, 694, 1)                                                    \
    X(STRING_CLEAR_QUESTION, 1149, 3) /* the dialog's lines */                    \
    X(STRING_RECORD_LEVELS, 540, 4)   /* + the mission's record level less one */ \
    X(STRING_LOAD, 870, 1)                                                        \
    X(STRING_SAVE, 869, 1)                                                        \
    X(STRING_CLEAR, 866, 1)                                                       \
    X(STRING_MELEE, 90, 1)                                                        \
    X(STRING_BATTLE, 92, 1)                                                       \
    X(STRING_ARROWS_A, 1135, 2) /* left and right */                              \
    X(STRING_ARROWS_B, 1137, 2) /* left and right */                              \
    X(STRING_ARROWS_C, 1139, 2) /* left and right */                              \
    X(STRING_RECORD, 1011, 1)                                                     \
    X(STRING_RECORD_COLUMN_1, 902, 1)                                             \
    X(STRING_RECORD_COLUMN_2, 903, 1)                                             \
    X(STRING_RECORD_LABEL, 901, 1)                                                \
    X(STRING_RECORD_ROW_1, 342, 1)                                                \
    X(STRING_RECORD_ROW_2, 1147, 1)                                               \
    X(STRING_RECORD_ROW_3, 343, 1)                                                \
    X(STRING_DESCRIPTION, 94, 1)                                                  \
    X(STRING_YES, 410, 1)                                                         \
    X(STRING_NO, 20, 1)

// STRING_RANK_TITLES is indexed by a player's rating from 54, so rating 24 reads 78. The family
// room's row of that name starts at 888 and takes the score ladder's level, 0 to 8; a value meant
// for one gives a wrong title from the other. Team goals run from 949 to 953, and a goal of 5
// would read 954, the debriefing room's STRING_LEAVE. The goal type strings are those of the
// flight handover, so the two screens word a melee's goal alike.
#define MISSION_SETUP_PLAYERS_STRINGS(X)                                    \
    X(STRING_LATENCY, 621, 1)                                               \
    X(STRING_MILLISECONDS, 622, 1)                                          \
    X(STRING_QUALITY, 623, 1)                                               \
    X(STRING_DROPPED, 624, 1)                                               \
    X(STRING_TEAM_GOALS, 949, 5)  /* + a team's goal, 0 to 4 */             \
    X(STRING_GOAL_TYPES, 1171, 2) /* + the goal type, 0 or 1 */             \
    X(STRING_GOAL_TYPE, 1173, 1)                                            \
    X(STRING_GOAL_TYPE_DESCRIPTIONS, 1174, 2) /* + the goal type, 0 or 1 */ \
    X(STRING_ALL_TEAMS, 1177, 1)                                            \
    X(STRING_UNASSIGNED, 565, 1)                                            \
    X(STRING_OPEN_SEAT, 600, 1)                                             \
    X(STRING_RANK_TITLES, 54, 25) /* + a player's rating, 0 to 24 */        \
    X(STRING_PICK_UP, 1194, 1)

// An open seat, a player's rating and a computer pilot's skill come from three unrelated places,
// so the code must know which kind of seat it has before it picks a base. Rating 5 reads 54 + 5 =
// 59, while skill 5 reads 695 + 5 = 700, the last of its six. The three summaries take 1079 to
// 1081; the next number, 1082, is a label of the video options, so a fourth summary needs strings
// elsewhere or a base of its own.
#define MISSION_SETUP_TEAMS_STRINGS(X)                                 \
    X(STRING_OPEN_SEAT, 600, 1)                                        \
    X(STRING_RANK_TITLES, 54, 25) /* + a player's rating, 0 to 24 */   \
    X(STRING_AI_SKILLS, 695, 6)   /* + a slot's pilot skill, 0 to 5 */ \
    X(STRING_NO_CRAFT, 812, 1)                                         \
    X(STRING_POINTS, 877, 1)                                           \
    X(STRING_SUMMARY_MODES, 1079, 3) /* + the summary shown, 0 to 2 */ \
    X(STRING_TEAMS_TAB, 788, 1)                                        \
    X(STRING_GOALS_TAB, 948, 1)

// The loadout choices count from 0, and 0 has a string of its own: warhead 0 reads 163 and warhead
// 8 reads 171, countermeasure 3 reads 177, beam 2 reads 181. The short summaries in
// SETUP_SLOTS_STRINGS take the same values less one, so the two sums cannot be swapped. A role's
// name and description lie 7 apart, role 2 reading 828 and 835; an eighth role would push the
// names into the descriptions and the descriptions into 840, the first team name. Categories run
// from 703 to 714.
#define MISSION_SETUP_SLOT_EDITOR_STRINGS(X)                             \
    X(STRING_AI_SKILLS, 695, 6) /* + a slot's pilot skill, 0 to 5 */     \
    X(STRING_PILOT, 814, 1)                                              \
    X(STRING_NO_PILOT, 815, 1)                                           \
    X(STRING_OPEN_SEAT, 600, 1)                                          \
    X(STRING_GUNNER, 991, 1)                                             \
    X(STRING_SKILL, 871, 1)                                              \
    X(STRING_CRAFT, 816, 1)                                              \
    X(STRING_CRAFT_COUNT, 821, 1)                                        \
    X(STRING_WAVES, 820, 1)                                              \
    X(STRING_UNLIMITED, 825, 1)                                          \
    X(STRING_WARHEAD, 817, 1)                                            \
    X(STRING_WARHEADS, 163, 9) /* + the warhead, 0 (none) to 8 */        \
    X(STRING_COUNTERMEASURE, 819, 1)                                     \
    X(STRING_COUNTERMEASURES, 174, 4) /* + the countermeasure, 0 to 3 */ \
    X(STRING_BEAM, 818, 1)                                               \
    X(STRING_BEAMS, 179, 3) /* + the beam, 0 to 2 */                     \
    X(STRING_PRIMARY, 823, 1)                                            \
    X(STRING_PRIMARY_CHOICES, 764, 2) /* no and yes */                   \
    X(STRING_ORDERS, 822, 1)                                             \
    X(STRING_ROLES, 826, 7)             /* + the role, 0 to 6 */         \
    X(STRING_ROLE_DESCRIPTIONS, 833, 7) /* + the role, 0 to 6 */         \
    X(STRING_NO_ORDERS, 811, 1)                                          \
    X(STRING_NAME, 1017, 1)                                              \
    X(STRING_TEAM, 1018, 1)                                              \
    X(STRING_SLOT_POINTS, 874, 1)                                        \
    X(STRING_TEAM_POINTS, 885, 1)                                        \
    X(STRING_POINT_LIMIT, 1187, 1)                                       \
    X(STRING_CRAFT_LIST, 1015, 1)                                        \
    X(STRING_CATEGORIES, 703, 12) /* + the category, 0 to 11 */

// Summaries exist from value 1 up: warheads 1 to 8 read 790 to 797, countermeasures 1 to 3 read
// 801 to 803, and beams 1 and 2 read 806 and 807. A value of 0 must be left out before the
// subtraction, since it would read 789, 800 or 805, just below the range. Slots 0 to 15 read 840
// to 855, and the first eight of these double as team names. STRING_UNLIMITED is 824 here, not the
// 825 that the slot editor uses under that name.
#define SETUP_SLOTS_STRINGS(X)                                                      \
    X(STRING_SLOT_NAMES, 840, 16) /* + a skirmish's flight group, one a slot */     \
    X(STRING_UNLIMITED, 824, 1)                                                     \
    X(STRING_WAVES, 718, 1)                                                         \
    X(STRING_WARHEAD_SUMMARIES, 790, 8)        /* + the warhead less one, 1 to 8 */ \
    X(STRING_COUNTERMEASURE_SUMMARIES, 801, 3) /* + the countermeasure less one */  \
    X(STRING_BEAM_SUMMARIES, 806, 2)           /* + the beam less one */            \
    X(STRING_STANDARD_LOADOUT, 810, 1)                                              \
    X(STRING_ROLES, 826, 7) /* + the role, 0 to 6 */                                \
    X(STRING_NO_ORDERS, 811, 1)

// The settings strip: each tile's label, the words of its values (+ the value, over the tile's
// range), its arrows' tips and the buttons of the other panels.
#define MISSION_SETUP_SETTINGS_STRINGS(X)                        \
    X(STRING_LAPS, 1148, 1)                                      \
    X(STRING_CRAFT_SELECTION, 312, 1)                            \
    X(STRING_TEAMS, 857, 1)                                      \
    X(STRING_ENVIRONMENT, 858, 1)                                \
    X(STRING_MAX_POINTS, 878, 1)                                 \
    X(STRING_TIME_LIMIT, 1176, 1)                                \
    X(STRING_INITIAL_DISTANCE, 859, 1)                           \
    X(STRING_LAST_TEAM_TIME, 315, 1)                             \
    X(STRING_LOCATE_PLAYERS, 313, 1)                             \
    X(STRING_PASSWORD, 310, 1)                                   \
    X(STRING_DIFFICULTY, 305, 1)                                 \
    X(STRING_COLLISIONS, 306, 1)                                 \
    X(STRING_INVULNERABLE, 1019, 1)                              \
    X(STRING_UNLIMITED_AMMO, 1020, 1)                            \
    X(STRING_CRAFT_SELECTIONS, 424, 3) /* + the value, 0 to 2 */ \
    X(STRING_ENVIRONMENTS, 860, 3)     /* + the value, 0 to 2 */ \
    X(STRING_NO_POINT_LIMIT, 825, 1)                             \
    X(STRING_KILOMETRES, 409, 1)                                 \
    X(STRING_NO_TIME_LIMIT, 328, 1)                              \
    X(STRING_MINUTES, 331, 1)                                    \
    X(STRING_LOCATE_CHOICES, 326, 2)   /* + the value, 0 or 1 */ \
    X(STRING_PASSWORD_CHOICES, 322, 2) /* + the value, 0 or 1 */ \
    X(STRING_DIFFICULTIES, 316, 3)     /* + the value, 0 to 2 */ \
    X(STRING_OFF_ON, 137, 2)           /* + the value, 0 or 1 */ \
    X(STRING_SETTINGS_ARROWS, 1133, 2) /* left and right */      \
    X(STRING_MISSION_ARROWS, 1137, 2)  /* left and right */      \
    X(STRING_MISSION, 234, 1)                                    \
    X(STRING_CANCEL, 20, 1)                                      \
    X(STRING_DONE, 109, 1)                                       \
    X(STRING_CLEAR_SLOT, 1186, 1)                                \
    X(STRING_COPY, 872, 1)                                       \
    X(STRING_PASTE, 873, 1)                                      \
    X(STRING_SAVE, 869, 1)                                       \
    X(STRING_YES, 417, 1)                                        \
    X(STRING_NO, 418, 1)                                         \
    X(STRING_LOAD, 870, 1)                                       \
    X(STRING_DELETE, 1021, 1)

// The three notices are read as a first string and the two after it: 519 to 521, 555 to 557 and
// 450 to 452. The host-left notice is followed at once by 522, the datapad's single-player exit
// question, so a longer notice needs a new run of numbers and not a bigger count. STRING_DRAG_HINT
// is the player list's STRING_PICK_UP, 1194, and the next string up, 1195, is the first of the
// skirmish generator's cargo names.
#define MISSION_SETUP_LOBBY_STRINGS(X)                      \
    X(STRING_KICK_TOOLTIP, 419, 1)                          \
    X(STRING_KICK, 1169, 1)                                 \
    X(STRING_DRAG_HINT, 1194, 1)                            \
    X(NOTICE_HOST_LEFT, 519, 3)    /* the notice's lines */ \
    X(NOTICE_SESSION_LOST, 555, 3) /* the notice's lines */ \
    X(NOTICE_KICKED, 450, 3)       /* the notice's lines */

// The skirmish generator's texts: the slots' role texts, a primary's cargo and the buoys' names.
#define SKIRMISH_STRINGS(X)                                   \
    X(STRING_ROLE_TEXTS, 826, 7)     /* + the role, 0 to 6 */ \
    X(STRING_PRIMARY_CARGO, 1195, 9) /* + a draw of nine */   \
    X(STRING_BUOY_NAMES, 1162, 6)    /* + the buoy */

// The film's name prompt and its overwrite question.
#define FILM_STRINGS(X)                                       \
    X(STRING_DEFAULT_FILM_NAME, 1212, 1)                      \
    X(STRING_FILM_NAME_QUESTION, 1213, 1)                     \
    X(STRING_OVERWRITE_1, 1214, 3) /* the question's lines */ \
    X(STRING_SAVE, 410, 1)                                    \
    X(STRING_CANCEL, 20, 1)                                   \
    X(STRING_REPLACE, 417, 1)                                 \
    X(STRING_KEEP, 418, 1)

// The default taunts, one a taunt key (GAME_CONFIG_TAUNTS, options/game_config.h).
#define GAME_CONFIG_STRINGS(X) X(FIRST_TAUNT_STRING, 656, GAME_CONFIG_TAUNTS)

// The datapad's general, network, sound and performance screens: titles, row labels, the words of
// a cycling row's values (+ the value, over the row's count), a slider's two ends and the dialogs.
#define OPTIONS_SCREENS_STRINGS(X)                                               \
    X(STRING_BACK, 739, 1)                                                       \
    X(STRING_RESET, 760, 1)                                                      \
    X(STRING_YES, 410, 1)                                                        \
    X(STRING_NO, 20, 1)                                                          \
    X(STRING_OFF_ON, 764, 2)                                                     \
    X(VOLUME_ENDS, 774, 2)                                                       \
    X(PRESET_ENDS, 1006, 2)                                                      \
    X(FIRST_TAUNT_STRING, 656, GAME_CONFIG_TAUNTS)                               \
    X(TAUNT_LABEL_STRING, 660, 1)                                                \
    X(STRING_GENERAL_TITLE, 741, 1)                                              \
    X(STRING_TOUR_DIFFICULTY, 772, 1)                                            \
    X(STRING_DIFFICULTY, 305, 1)                                                 \
    X(STRING_DIFFICULTIES, 316, 3)                                               \
    X(STRING_TOUR_COLLISIONS, 773, 1)                                            \
    X(STRING_COLLISIONS, 306, 1)                                                 \
    X(STRING_TOUR_INVULNERABLE, 1178, 1)                                         \
    X(STRING_INVULNERABLE, 1019, 1)                                              \
    X(STRING_TOUR_UNLIMITED_AMMO, 1179, 1)                                       \
    X(STRING_UNLIMITED_AMMO, 1020, 1)                                            \
    X(STRING_PRESETS_FIRST, 998, 4)          /* throttle, laser, shield, beam */ \
    X(STRING_PRESETS_SECOND, 1002, 4)        /* throttle, laser, shield, beam */ \
    X(STRING_GENERAL_RESET_QUESTION, 766, 3) /* the dialog's lines */            \
    X(STRING_NETWORK_TITLE, 746, 1)                                              \
    X(STRING_REQUIRE_PASSWORD, 1161, 1)                                          \
    X(STRING_ASYNC, 362, 1)                                                      \
    X(STRING_UPDATE_RATE, 610, 1)                                                \
    X(STRING_UPDATE_RATES, 611, 2)                                               \
    X(STRING_PASSWORD, 365, 1)                                                   \
    X(STRING_SOUND_TITLE, 743, 1)                                                \
    X(STRING_DATAPAD_MUSIC, 776, 1)                                              \
    X(STRING_DATAPAD_EFFECTS, 777, 1)                                            \
    X(STRING_MUSIC, 300, 1)                                                      \
    X(STRING_3D_SOUND, 778, 1)                                                   \
    X(STRING_3D_SOUND_CHOICES, 1008, 3)                                          \
    X(STRING_EFFECT_COUNT, 779, 1)                                               \
    X(STRING_EFFECT_QUALITY, 1022, 1)                                            \
    X(STRING_EFFECT_QUALITIES, 1023, 2)                                          \
    X(STRING_EXTERIOR, 293, 1)                                                   \
    X(STRING_INTERIOR, 294, 1)                                                   \
    X(STRING_ENGINE, 295, 1)                                                     \
    X(STRING_PILOT_VOICE, 296, 1)                                                \
    X(STRING_VOICE_CHOICES, 290, 3)                                              \
    X(STRING_TACTICAL_VOICE, 297, 1)                                             \
    X(STRING_SPECIAL_VOICE, 299, 1)                                              \
    X(STRING_SPECIAL_CHOICES, 137, 2)                                            \
    X(STRING_VOICE_VOLUME, 301, 1)                                               \
    X(STRING_SOUND_RESET_QUESTION, 552, 3) /* the dialog's lines */              \
    X(STRING_PERFORMANCE_TITLE, 745, 1)                                          \
    X(PRESET_NAME, 1152, 3)            /* + the preset */                        \
    X(PRESET_TEXT, 1155, 3)            /* + the preset */                        \
    X(STRING_PRESET_QUESTION, 1158, 3) /* the dialog's lines */                  \
    X(STRING_PRESET_YES, 417, 1)                                                 \
    X(STRING_PRESET_NO, 418, 1)

// The datapad's video screens: titles, row labels, a cycling row's value words (+ the value), a
// slider's two ends (its label's next two) and the copy and restore dialogs.
#define VIDEO_OPTIONS_STRINGS(X)                                   \
    X(STRING_YES, 410, 1)                                          \
    X(STRING_NO, 20, 1)                                            \
    X(STRING_RESET, 760, 1)                                        \
    X(STRING_OFF_ON, 764, 2)                                       \
    X(STRING_NO_YES, 137, 2)                                       \
    X(STRING_FIRST_RESOLUTION, 123, DISPLAY_DRIVER_RESOLUTIONS)    \
    X(COPY_TEXTS, 766, 3)    /* the dialog's lines */              \
    X(RESTORE_TEXTS, 552, 3) /* the dialog's lines */              \
    X(STRING_DRIVER, 763, 1)                                       \
    X(STRING_3D_HARDWARE, 667, 1)                                  \
    X(STRING_RESOLUTION, 122, 1)                                   \
    X(STRING_BRIGHTNESS, 156, 3) /* the label and its ends */      \
    X(STRING_DEBRIS, 139, 1)                                       \
    X(STRING_DEBRIS_DENSITY, 1087, 3) /* the label and its ends */ \
    X(STRING_BACKDROP, 136, 1)                                     \
    X(STRING_STAR_DENSITY, 129, 1)                                 \
    X(STRING_STAR_DENSITIES, 130, 3)                               \
    X(STRING_DETAIL, 152, 3)       /* the label and its ends */    \
    X(STRING_YARD_DETAIL, 1191, 3) /* the label and its ends */    \
    X(STRING_TEXTURES, 144, 1)                                     \
    X(STRING_RESOLUTIONS_LOW_HIGH, 145, 3)                         \
    X(STRING_EXPLOSIONS, 1142, 1)                                  \
    X(STRING_LOCAL_LIGHTS, 140, 1)                                 \
    X(STRING_LIGHT_CHOICES, 290, 3)                                \
    X(STRING_DIFFUSE, 142, 1)                                      \
    X(STRING_HARDWARE_MIPMAP, 1082, 1)                             \
    X(STRING_MIPMAP_CHOICES, 1084, 3)                              \
    X(STRING_PALETTIZED, 1083, 1)                                  \
    X(STRING_BILINEAR, 668, 1)                                     \
    X(STRING_HIT_EFFECTS, 769, 1)                                  \
    X(STRING_PARTICLES, 1144, 1)                                   \
    X(STRING_TRAILS, 1143, 1)                                      \
    X(STRING_ENGINE_GLOW, 770, 1)                                  \
    X(STRING_LENS_FLARE, 771, 1)                                   \
    X(STRING_HUD_COLOUR, 992, 1)                                   \
    X(STRING_HUD_COLOURS, 993, FRONTEND_INDEXED_COLORS)            \
    X(STRING_MIPMAP, 148, 3) /* the label and its ends */          \
    X(STRING_SPECULAR, 141, 1)                                     \
    X(STRING_VIDEO_TITLE, 742, 1)                                  \
    X(STRING_VIDEO_FIRST, 749, 1)                                  \
    X(STRING_VIDEO_SECOND, 750, 1)                                 \
    X(STRING_ADVANCED_FIRST_HARDWARE, 753, 1)                      \
    X(STRING_ADVANCED_FIRST_SOFTWARE, 754, 1)                      \
    X(STRING_ADVANCED_SECOND_HARDWARE, 755, 1)                     \
    X(STRING_ADVANCED_SECOND_SOFTWARE, 756, 1)                     \
    X(STRING_COPY_TO_SECOND, 761, 1)                               \
    X(STRING_COPY_TO_FIRST, 762, 1)

// The datapad's main menu: its title, entries, and the three wordings of the exit question.
#define OPTIONS_DATAPAD_STRINGS(X)                           \
    X(STRING_TITLE, 740, 1)                                  \
    X(STRING_YES, 410, 1)                                    \
    X(STRING_NO, 20, 1)                                      \
    X(EXIT_QUESTION_HOST, 446, 3)   /* the dialog's lines */ \
    X(EXIT_QUESTION_CLIENT, 443, 3) /* the dialog's lines */ \
    X(EXIT_QUESTION_SINGLE, 522, 3) /* the dialog's lines */ \
    X(STRING_MENU_GENERAL, 741, 1)                           \
    X(STRING_MENU_PERFORMANCE, 745, 1)                       \
    X(STRING_MENU_VIDEO, 742, 1)                             \
    X(STRING_MENU_SOUND, 743, 1)                             \
    X(STRING_MENU_CONTROLS, 744, 1)                          \
    X(STRING_MENU_NETWORK, 746, 1)                           \
    X(STRING_MENU_CREDITS, 747, 1)                           \
    X(STRING_MENU_FILMS, 661, 1)                             \
    X(STRING_MENU_CLOSE, 759, 1)

// A skirmish file's team names (+ the team, eight) and the save dialog.
#define MISSION_SETUP_SKM_STRINGS(X)                   \
    X(STRING_FIRST_TEAM_NAME, 840, 8) /* + the team */ \
    X(STRING_SAVE_TITLE, 88, 1)                        \
    X(STRING_OVERWRITE, 1013, 1)

// The set-up room's mission list: the missing-list question and the list's sections.
#define MISSION_SETUP_LIST_STRINGS(X)        \
    X(STRING_LIST_MISSING_1, 586, 1)         \
    X(STRING_LIST_MISSING_2, 587, 1)         \
    X(STRING_LIST_MISSING_3, 588, 1)         \
    X(STRING_RETRY, 410, 1)                  \
    X(STRING_CANCEL, 20, 1)                  \
    X(STRING_NEW_SKIRMISH, 866, 1)           \
    X(STRING_NEW_SKIRMISH_SECTION, 694, 1)   \
    X(STRING_SAVED_SKIRMISH_SECTION, 867, 1) \
    X(STRING_MELEE_SKIRMISH_SECTION, 1188, 1)
