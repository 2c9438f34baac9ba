// Any bytes as a model list: every line handed on is non-empty, ends before its cut characters and
// fits the line buffer, numbered 1, 2, 3...
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "flight/fe_disk_io.h"

static void check_line(int32_t number, const char *line, void *user)
{
    int32_t *expected = (int32_t *)user;
    if (number != ++*expected) abort();
    const size_t n = strlen(line);
    if (n == 0 || n >= FEDISKIO_LIST_LINE_BYTES || strpbrk(line, "\r\n")) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int32_t seen = 0;
    if (FeDiskIo_ParseModelList(data, size, check_line, &seen) != seen) abort();
    return 0;
}
