#include "host/runtime/string.h"

#include "platform/vfs.h"

static inline int lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

int Qor_Stricmp(const char *a, const char *b) { return KelvoVfs_CompareNoCase(a, b); }

int StrCmpI(const char *a, const char *b)
{
    const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
    for (; *p; ++p, ++q) {
        if (*q == 0) return 1;
        int x = lower(*p), y = lower(*q);
        if (x != y) return x > y ? 1 : -1;
    }
    return *q ? -1 : 0;
}
