/*
 * Both comparisons rest on KelvoVfs_CompareNoCase; StrCmpI reduces its result to the sign.
 */
#include "host/runtime/string.h"

#include "platform/vfs.h"

int Qor_Stricmp(const char *a, const char *b) { return KelvoVfs_CompareNoCase(a, b); }

int StrCmpI(const char *a, const char *b)
{
    const int c = KelvoVfs_CompareNoCase(a, b);
    return (c > 0) - (c < 0);
}
