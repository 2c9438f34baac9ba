// Registration of images by file name (cache, FLIC or BMP) and the ".lst" resource lists.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "audio/music.h"
#include "frontend/frontend_image.h"
#include "host/runtime/file_io.h"
#include "platform/log.h"

// Registers frontend images under unique names, one at a time or from a list file, and unloads
// them by the same list. Both public register calls lead to register_resource and differ in their
// flags and log texts. It tries the resource cache first, then the FLIC decoder for names ending
// in ".flc", and the BMP loader for the rest. The list loader checks each path before it registers
// it and goes on after an entry that fails.
#define LOG_CHANNEL "qor.assets"

// What a registration reports; null texts stay silent.
struct RegisterMessages {
    const char *empty_file;   // (resource name)
    const char *empty_name;   // (source file)
    const char *table_full;   // (source file, resource name), a warning
    const char *name_taken;   // (resource name, source file), a warning
    const char *flic_failed;  // (source file, resource name) from here on
    const char *frame_alloc_failed;
    const char *bmp_failed;
    const char *image_alloc_failed;
};

// Most texts are null because FrontImage_LoadResourceListImpl logs an error of its own for each
// entry that fails.
static const RegisterMessages list_messages = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Failed to load FLIC frontend resource '%s' as '%s'",
    nullptr,
    "Failed to load BMP frontend resource '%s' as '%s'",
    nullptr,
};

// These reach the log call as run-time formats, so the number and order of the %s must match the
// arguments noted in RegisterMessages.
static const RegisterMessages default_messages = {
    "Failed to register default frontend resource with empty file name as '%s'",
    "Failed to register default frontend resource '%s' with empty name",
    "No free frontend resource slots for default resource '%s' as '%s'",
    "Default frontend resource name '%s' is already registered from '%s'",
    "Failed to load default FLIC frontend resource '%s' as '%s'",
    "Failed to allocate default frontend resource image '%s' as '%s'",
    "Failed to load default BMP frontend resource '%s' as '%s'",
    "Failed to allocate default frontend resource descriptor '%s' as '%s'",
};

static void log_pair(const char *format, const char *a, const char *b)
{
    if (format) Kelvo_LogError(LOG_CHANNEL, format, a, b);
}

static int is_flic_name(const char *file_name)
{
    size_t length = strlen(file_name);
    // The tail is four characters long, so a shorter name would make it start before the string.
    if (length <= 3) return 0;
    const char *tail = file_name + length - 4;
    const char *flc = ".flc";
    for (int i = 0; i < 4; i++) {
        // Folds ASCII capitals only, so the result does not depend on the locale.
        char c = tail[i] >= 'A' && tail[i] <= 'Z' ? (char)(tail[i] - 'A' + 'a') : tail[i];
        if (c != flc[i]) return 0;
    }
    return 1;
}

static int32_t load_bmp_image(const char *file_name, const char *name, int32_t remap, int32_t compress,
                              const RegisterMessages *m)
{
    FrontImageFrame *frame = (FrontImageFrame *)calloc(1, sizeof(FrontImageFrame));
    if (!frame) {
        log_pair(m->frame_alloc_failed, file_name, name);
        return 0;
    }
    if (!FrontImage_LoadBmpFile(file_name, frame, remap, compress)) {
        log_pair(m->bmp_failed, file_name, name);
        free(frame);
        return 0;
    }
    FrontImage *image = (FrontImage *)calloc(1, sizeof(FrontImage));
    if (!image) {
        log_pair(m->image_alloc_failed, file_name, name);
        // No image owns the frame yet, so its pixels and the frame itself are released here one
        // after the other.
        free(frame->pixels);
        free(frame);
        return 0;
    }
    image->frameCount = 1;
    // With a single frame, the image's rectangle is simply that frame's bounds.
    image->rect = frame->bounds;
    // The image owns the frame from here on.
    image->frames = frame;
    FrontImage_WriteCbmResourceCache(file_name, image);
    FrontImage_InsertImage(name, image);
    return 1;
}

static int32_t register_resource(const char *file_name, const char *name, int32_t remap, int32_t compress,
                                 const RegisterMessages *m)
{
    // These checks come before any file is opened, so a bad, surplus or duplicate registration
    // costs no decoding.
    if (!file_name || !file_name[0]) {
        if (m->empty_file) Kelvo_LogError(LOG_CHANNEL, m->empty_file, name ? name : "");
        return 0;
    }
    if (!name || !name[0]) {
        if (m->empty_name) Kelvo_LogError(LOG_CHANNEL, m->empty_name, file_name);
        return 0;
    }
    if (g_resourceCount >= FRONT_IMAGE_TABLE_CAPACITY) {
        if (m->table_full) Kelvo_LogWarn(LOG_CHANNEL, m->table_full, file_name, name);
        return 0;
    }
    if (FrontImage_FindResourceByName(name) >= 0) {
        if (m->name_taken) Kelvo_LogWarn(LOG_CHANNEL, m->name_taken, name, file_name);
        return 0;
    }
    // A cache hit skips decoding, and remap and compress play no part in it.
    if (!FrontImage_LoadCbmResource(file_name, name)) {
        if (is_flic_name(file_name)) {
            if (!FrontImage_RegisterFlicResource(file_name, name, remap, compress)) {
                log_pair(m->flic_failed, file_name, name);
                return 0;
            }
        } else if (!load_bmp_image(file_name, name, remap, compress, m)) {
            // Nothing is logged here because load_bmp_image has already reported which of its
            // steps failed.
            return 0;
        }
    }
    // Reached only after a successful load, whichever of the three ways supplied the image.
    FrontImage_NoteSnapshotResourceBinding(file_name, name);
    return 1;
}

int32_t FrontImage_RegisterResource(const char *file_name, const char *name, int32_t remap, int32_t compress)
{
    return register_resource(file_name, name, remap, compress, &list_messages);
}

int32_t FrontImage_RegisterResourceDefault(const char *file_name, const char *name)
{
    // Defaults are registered with both remap and compress on, while the list loader passes remap
    // as 0.
    return register_resource(file_name, name, 1, 1, &default_messages);
}

// A list names files inside the game data: no parent steps, no absolute or drive paths.
static int source_inside_game_data(const char *source)
{
    // Both kinds of slash are tested here and below, as either may separate folders in a list.
    if (source[0] == '\\' || source[0] == '/') return 0;
    if (((source[0] >= 'A' && source[0] <= 'Z') || (source[0] >= 'a' && source[0] <= 'z')) && source[1] == ':')
        return 0;
    for (const char *p = source; *p; p++) {
        if (p[0] != '.' || p[1] != '.') continue;
        // Two dots count only as a whole path component: "gfx\..\a.bmp" is refused, while
        // "a..b.bmp" passes. At the first character the short circuit keeps p[-1] from being read.
        int starts = p == source || p[-1] == '\\' || p[-1] == '/';
        int ends = p[2] == 0 || p[2] == '\\' || p[2] == '/';
        if (starts && ends) return 0;
    }
    return 1;
}

static KelvoVfsFile *open_list(const char *list_name)
{
    KelvoVfsFile *file = File_Open(0, list_name, "rb");
    if (file) return file;
    char upper[512];
    size_t i = 0;
    // The second try uses the name in ASCII capitals, for file systems that tell case apart. Names
    // over 511 characters are cut to fit the buffer.
    for (; list_name[i] && i < sizeof upper - 1; i++)
        upper[i] = list_name[i] >= 'a' && list_name[i] <= 'z' ? (char)(list_name[i] - 'a' + 'A') : list_name[i];
    upper[i] = 0;
    return File_Open(0, upper, "rb");
}

int32_t FrontImage_LoadResourceListImpl(const char *list_name, int32_t unload)
{
    if (!list_name) return 0;
    KelvoVfsFile *file = open_list(list_name);
    if (!file) {
        Kelvo_LogError(LOG_CHANNEL, "Failed to open frontend resource list '%s'", list_name);
        return 0;
    }
    char line[256], source[256], name[256];
    // The first line is read and dropped, so entries start on the second. A list without that line
    // still counts as loaded.
    if (File_ReadLine(file, line, sizeof line)) {
        while (File_ReadLine(file, line, sizeof line)) {
            int id = 0;
            // The widths of 255 leave room for the terminator in the 256-byte buffers. Lines
            // without two words and a number are skipped, and since words end at white space,
            // neither name can contain a space.
            if (sscanf(line, "%255s %255s %d", source, name, &id) != 3) continue;
            if (unload) {
                // Unloading needs the resource name alone; the source path is not checked or used.
                FrontImage_FreeResourceByName(name);
            } else {
                // The path check comes first, so a refused path is never opened. An id of 1 turns
                // compression on: "gfx\logo.bmp logo 1" registers logo compressed.
                if (!source_inside_game_data(source) || !FrontImage_RegisterResource(source, name, 0, id == 1))
                    Kelvo_LogError(LOG_CHANNEL, "Failed to register frontend resource '%s' from '%s' (id %d)", name,
                                   source, id);
                // Runs after each entry, failed ones included, so a long list does not hold up the
                // music updates until its end.
                Music_Update();
            }
        }
    }
    File_Close(file);
    // Reports that the list was opened and read; entries that failed show up only in the log.
    return 1;
}

int32_t FrontImage_LoadResourceList(const char *list_name) { return FrontImage_LoadResourceListImpl(list_name, 0); }

int32_t FrontImage_UnloadResourceList(const char *list_name) { return FrontImage_LoadResourceListImpl(list_name, 1); }
