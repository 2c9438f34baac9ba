#include "remaster/flight/glow_marks.h"

void QorRemasterGlowMarks_InvalidateMesh(const KelvoSceneMesh *) {}
