#include "scene/scene_clustered_lights.h"

#include "scene/scene.h"

uint32_t KelvoSceneClusteredLights_Classify(KelvoScene *scene) { return scene ? scene->light_count : 0; }
int KelvoSceneClusteredLights_Build(KelvoScene *, KelvoCommandBuffer *) { return 1; }
