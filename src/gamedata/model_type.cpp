/*
 * Storage for two tables indexed by object type, initially zero.
 */
#include "gamedata/model_type.h"

ModelTypeEntry g_modelTypeTable[MODEL_TYPE_COUNT];
uint16_t g_loadedModels[MODEL_TYPE_COUNT];
