// The snapshot text dump: QOR_SNAPSHOT_DUMP_TICK names ticks whose finished snapshot is written
// as "qor_snapshot_<tick>.txt" in the working folder, one line per record. A diagnostic only.
// For tests that drive the running program: QOR_SNAPSHOT_DUMP_REQUEST names a file; whenever it
// exists at a commit, that tick is dumped to "<file>.txt" (replaced whole) and the file removed.
#pragma once

#include <stdint.h>

struct QorSnapshot;

extern int32_t g_dump_ticks[8];
extern int32_t g_dump_tick_count;  // -1 until the variable has been read

// Runs at the commit's dump step on the finished write copy.
void QorSnapshotDump_Write(const QorSnapshot *snapshot);
