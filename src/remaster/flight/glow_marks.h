// Glow and blast marks laid on ship meshes as mesh overlays, with their per-mesh geometry cache.
#pragma once

struct KelvoSceneMesh;

// Stand-in until the marks are built: there is no cache, so there is nothing to drop.
void QorRemasterGlowMarks_InvalidateMesh(const KelvoSceneMesh *mesh);
