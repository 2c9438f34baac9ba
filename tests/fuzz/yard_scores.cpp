// Any bytes as the obstacle course's best-times file: the loaded set is searched, takes one
// time, is saved and freed; nothing is read or written outside its buffers and nothing leaks.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "fuzz/fuzz_files.h"
#include "hangar/yard_scores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &folder = FuzzGameFolder();
    const std::string path = folder + "/user/qorhs.tbl";
    FuzzWriteFile(path, data, size);
    YardHighScoreSet *set = Yard_LoadHighScoreTable();
    if (!set) {
        remove(path.c_str());
        return 0;
    }
    // The craft type and time to enter come from the input's last bytes.
    int32_t type = 0, seconds = 0;
    if (size >= 8) {
        memcpy(&type, data + size - 8, 4);
        memcpy(&seconds, data + size - 4, 4);
    }
    const YardHighScoreTable *table = Yard_FindCraftScoreTableByObjectType(type, set);
    for (int m = 0; table && m < YARD_SCORE_MODES; m++)
        for (int k = 0; k < YARD_SCORE_ENTRIES; k++)
            if (strlen(table->names[m][k]) >= YARD_SCORE_NAME_BYTES) abort();
    const int32_t before = set->count;
    const int32_t place = Yard_InsertCraftHighScore(set, (int32_t)(size % 9), type, "Fuzzer", seconds);
    if (place < 0 || place > YARD_SCORE_ENTRIES || set->count < before || set->count > before + 1) abort();
    const int32_t count = set->count;
    if (!Yard_FreeHighScoreTable(set)) abort();
    struct stat st;
    if (stat(path.c_str(), &st) != 0 ||
        st.st_size != YARD_SCORE_FILE_HEADER_BYTES + (off_t)YARD_SCORE_FILE_TABLE_BYTES * count)
        abort();
    remove(path.c_str());
    return 0;
}
