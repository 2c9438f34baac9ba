#include "formats/file_tree.h"

#include <SDL3/SDL_filesystem.h>
#include <stdio.h>

#include "platform/host_file.h"

namespace formats {

int MakeFolders(const std::string &folder)
{
    // SDL's UTF-8 form makes the parents too, with the path's own letters on every system.
    return !folder.empty() && SDL_CreateDirectory(folder.c_str()) ? 1 : 0;
}

int WriteFile(const std::string &root, const std::string &relative, const std::vector<uint8_t> &bytes)
{
    const std::string path = root + "/" + relative;
    const size_t slash = path.find_last_of('/');
    if (!MakeFolders(path.substr(0, slash))) return 0;
    FILE *f = Kelvo_OpenHostFile(path.c_str(), "wb", nullptr, 0);
    if (!f) return 0;
    size_t written = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), f);
    int ok = fclose(f) == 0 && written == bytes.size();
    return ok;
}

int WriteText(const std::string &root, const std::string &relative, const std::string &text)
{
    return WriteFile(root, relative, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace formats
