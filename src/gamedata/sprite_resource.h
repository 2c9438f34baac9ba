// The sprite catalogue and its loaded DAT sprite groups.
#pragma once

// 0 on success (also for an empty catalogue), -1 when the catalogue cannot be read.
int SpriteResource_LoadCatalog(const char *path);
void SpriteResource_FreeGroups(void);
