// The root folders of the process-wide file system and the program's own folder.
#pragma once

#include <stddef.h>

const char *Kelvo_AssetRoot(void);
const char *Kelvo_UserPath(void);
const char *Kelvo_ResourceRoot(void);
// The program's folder (ending in a separator) followed by the relative path. Reasons go to SDL's error.
int Kelvo_ApplicationPath(const char *relative, char *out, size_t size);
