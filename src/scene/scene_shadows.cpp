#include "scene/scene_shadows.h"

int KelvoSceneDirectionalShadow_Prepare(KelvoScene *, KelvoCommandBuffer *) { return 1; }
int KelvoSceneDirectionalShadow_Render(KelvoScene *, KelvoCommandBuffer *) { return 1; }
