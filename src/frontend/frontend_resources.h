// Boot loading of every front-end resource.
#pragma once

// 0 on success.
int Frontend_LoadResources(void);
