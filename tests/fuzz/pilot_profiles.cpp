// A scratch user folder of arbitrary pilot files (sizes around a whole record, names cut or
// unterminated, repeated in other cases) listed by the pilot profiles screen: every listed entry
// is a whole file with a terminated name of at most 13 characters, duplicates are exactly the
// later ones of a name, and the selection stays inside the list.
#include <dirent.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "fuzz/fuzz_files.h"
#include "options/pilot_profiles_screen.h"

namespace {

const char *const kNames[] = {"Ace", "ace", "ACE ", "Bravo", "Zulu1234567890", ""};
const char *const kFiles[] = {"Ace0.plt", "ace1.plt", "Bravo0.plt", "Zulu0.plt", "x.PLT", "y.plt.bak"};

void clear_user_folder(const std::string &user)
{
    DIR *d = opendir(user.c_str());
    if (!d) return;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') remove((user + "/" + e->d_name).c_str());
    closedir(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string user = FuzzGameFolder() + "/user";
    clear_user_folder(user);
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    static std::string bytes;
    const int files = next() % 7;
    for (int f = 0; f < files; f++) {
        const uint8_t pick = next();
        // Mostly whole records; sometimes a byte short, a byte long or tiny.
        const uint8_t how = next() % 5;
        size_t length = how == 0   ? (size_t)PILOT_RECORD_BYTES - 1
                        : how == 1 ? (size_t)PILOT_RECORD_BYTES + 1
                        : how == 2 ? next()
                                   : (size_t)PILOT_RECORD_BYTES;
        bytes.assign(length, '\0');
        const char *name = kNames[pick % 6];
        memcpy(&bytes[0], name, strlen(name) < length ? strlen(name) : length);
        // Raw bytes over the name field: unterminated names and zero first bytes.
        const int raw = next() % 16;
        for (int i = 0; i < raw && i < (int)length && i < 20; i++) bytes[(size_t)i] = (char)next();
        FuzzWriteFile(user + "/" + kFiles[(pick >> 3) % 6], (const uint8_t *)bytes.data(), bytes.size());
    }
    memset(&g_pilotData, 0, sizeof g_pilotData);
    const char *active = kNames[next() % 6];
    memcpy(g_pilotData.bytes, active, strlen(active));

    QorModernPilotProfilesScreen_Leave();
    if (!QorModernPilotProfiles_Refresh()) abort();
    const QorPilotProfilesScreen *s = &g_pilotProfilesScreen;
    if (s->count < 0 || s->count > 6 || s->selected < -1 || s->selected >= s->count) abort();
    for (int32_t i = 0; i < s->count; i++) {
        const QorPilotProfileEntry *e = &s->entries[i];
        if (!memchr(e->pilot_name, 0, sizeof e->pilot_name) || !e->pilot_name[0]) abort();
        if (!QorModernPilotProfiles_Read(e->file_name, nullptr)) abort();
        int earlier = 0;
        for (int32_t j = 0; j < i; j++) earlier |= strcasecmp(s->entries[j].pilot_name, e->pilot_name) == 0;
        if (earlier != e->duplicate) abort();
        if (e->active && i != s->selected) abort();
    }
    QorModernPilotProfilesScreen_Leave();
    clear_user_folder(user);
    return 0;
}
