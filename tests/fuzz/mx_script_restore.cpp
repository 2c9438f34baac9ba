// Music script save blocks of arbitrary bytes restored over a game folder with two pieces:
// counts, names without a NUL and any sound ids either restore or are refused, the lists stay
// within their ten entries with terminated names, and everything opened is closed again.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "audio/mxhost.h"
#include "audio/mxplayer.h"
#include "audio/mxscript.h"
#include "formats/melv_writer.h"
#include "fuzz/fuzz_files.h"

// The input is restored as a script save block, the resulting sound lists are checked, and the
// state is saved again and terminated. Open, Close, Load and Free are the callbacks the script
// gets at init: the first two use real host resources, while Load just returns its value as the id
// and Free does nothing. The order init, restore, save, terminate matters, because the final
// handle check holds only once the script has let go of its sounds.
static int32_t Open(const char *name, int32_t value) { return MxHostOpenResource(name, value, 0, 0); }
static void Close(int32_t id) { MxHostCloseResource(id); }
static int32_t Load(const char *, int32_t value) { return value; }
static void Free(int32_t) {}

// The count is tested first, so a list that loops back on itself aborts instead of running
// forever, and the address is tested before any field of the entry is read.
static void CheckList(const MxSoundFileEntry *head)
{
    int32_t n = 0;
    for (const MxSoundFileEntry *e = head; e; e = e->next) {
        if (++n > MX_SOUND_FILES) abort();
        if (e < g_mxSoundFiles || e >= g_mxSoundFiles + MX_SOUND_FILES) abort();
        if (!memchr(e->name, 0, sizeof e->name) || e->soundId == 0 || e->useCount < 0) abort();
        if (e->next && e->next->previous != e) abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = false;
    if (!once) {
        once = true;
        std::vector<uint8_t> piece = formats::MelvLoop(22050, 2, formats::MelvTone(256, 2, 100));
        mkdir((FuzzGameFolder() + "/music").c_str(), 0755);
        FuzzWriteFile(FuzzGameFolder() + "/music/FrConcourse.MVC", piece.data(), piece.size());
        FuzzWriteFile(FuzzGameFolder() + "/music/FrHangar.MVC", piece.data(), piece.size());
        MxTracksInit();
    }
    // Cleared so that the init below starts afresh for each input.
    g_mxScriptInitialized = 0;
    MxScriptInitArgs init = {&g_mxScriptHost, Load, Free, Open, Close, 0, 0, 1};
    MxScriptCommand(MX_SCRIPT_INIT, (intptr_t)&init, 0, 0);
    // A writable copy of exactly the input's length, as the restore takes a plain address and a
    // size.
    std::vector<uint8_t> block(data, data + size);
    int32_t read = MxScriptCommand(MX_SCRIPT_RESTORE, (intptr_t)block.data(), (intptr_t)block.size(), 0);
    // The result is the number of bytes used: at least a header and at most the block. A block
    // shorter than a header must give 0 or -1.
    if (size >= MX_SCRIPT_HEADER_BYTES && (read < MX_SCRIPT_HEADER_BYTES || read > (int32_t)size)) abort();
    if (size < MX_SCRIPT_HEADER_BYTES && read != 0 && read != -1) abort();
    CheckList(g_mxLoadedSoundList);
    CheckList(g_mxStreamSoundList);
    if (g_mxCurMusicState < 0 || g_mxCurMusicState > 28 || g_mxCurMusicSeq < 0 || g_mxCurMusicSeq > 22) abort();
    uint8_t again[MX_SCRIPT_SAVE_BYTES];
    // Whatever the restore accepted must also be fit to save.
    if (MxScriptCommand(MX_SCRIPT_SAVE, (intptr_t)again, sizeof again, 0) < MX_SCRIPT_HEADER_BYTES) abort();
    MxScriptCommand(MX_SCRIPT_TERMINATE, 0, 0, 0);
    for (int32_t i = 0; i < MX_RES_HANDLES; i++)
        if (g_mxResHandles[i]) abort();
    return 0;
}
