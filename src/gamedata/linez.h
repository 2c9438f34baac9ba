// The keyed-string dictionary: "!KEY!fallback" texts resolve through it.
#pragma once

int Linez_LoadDict(const char *file_name);
const char *Linez_ResolveString(const char *text);
void Linez_FreeDict(void);
