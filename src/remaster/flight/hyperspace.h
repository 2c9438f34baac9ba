// Hyperspace streaks, flash and tunnel of the remastered flight scene.
#pragma once

struct QorRemasterHyperspaceTunnelSettings;

// Stand-in until the hyperspace effects are built: the tunnel parameters are not kept.
void QorRemasterHyperspace_SetParams(const QorRemasterHyperspaceTunnelSettings *settings);
