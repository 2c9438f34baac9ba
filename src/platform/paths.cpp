/*
 * Hands out the root folders held by the platform's file system and builds paths that start at the
 * program's own folder.
 */
#include "platform/paths.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>
#include <stdio.h>

#include "platform/kelvo.h"

const char *Kelvo_AssetRoot(void) { return Kelvo_GetVfs()->asset_root; }
const char *Kelvo_UserPath(void) { return Kelvo_GetVfs()->user_root; }
const char *Kelvo_ResourceRoot(void) { return Kelvo_GetVfs()->resource_root; }

int Kelvo_ApplicationPath(const char *relative, char *out, size_t size)
{
    if (!relative || !relative[0] || !out || size == 0) {
        SDL_SetError("invalid application-relative path");
        return 0;
    }
    const char *base = SDL_GetBasePath();
    // SDL has already set its error text here.
    if (!base) return 0;
    int n = snprintf(out, size, "%s%s", base, relative);
    // snprintf returns the length the whole path needs, so a result of size or more means it was
    // cut.
    if (n < 0 || (size_t)n >= size) {
        SDL_SetError("application-relative path is too long");
        return 0;
    }
    return 1;
}
