#include "remaster/flight/hyperspace.h"

void QorRemasterHyperspace_SetParams(const QorRemasterHyperspaceTunnelSettings *) {}
