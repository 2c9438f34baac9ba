/*
 * Both calls accept their arguments and do nothing with them.
 */
#include "host/snapshot_export.h"

void QorSnapshot_NoteOptLoad(int32_t, const char *) {}
void QorSnapshot_NoteOptFree(int32_t) {}
