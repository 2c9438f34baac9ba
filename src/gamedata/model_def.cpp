/*
 * Storage for the model definition table, zero until other code fills it.
 */
#include "gamedata/model_def.h"

ModelDef g_modelDefs[MODEL_DEF_COUNT];
