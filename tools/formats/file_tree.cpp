#include "formats/file_tree.h"

#include <SDL3/SDL_filesystem.h>
#include <stdio.h>

#include "platform/host_file.h"

namespace formats {

int MakeFolders(const std::string &folder)
{
    // Each missing folder on the way, made by SDL's UTF-8 form; the walk is the tool's own, for
    // SDL's stops at a path that starts with a separator on Windows ("/work/..." under Wine).
    SDL_PathInfo info;
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/' && folder[at] != '\\') continue;
        const std::string part = folder.substr(0, at);
        if (SDL_GetPathInfo(part.c_str(), &info)) {
            if (info.type != SDL_PATHTYPE_DIRECTORY) return 0;
            continue;
        }
        if (!SDL_CreateDirectory(part.c_str())) return 0;
    }
    return !folder.empty();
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
