#include "formats/file_tree.h"

#include <stdio.h>

#include <filesystem>
#include <system_error>

namespace formats {

int WriteFile(const std::string &root, const std::string &relative, const std::vector<uint8_t> &bytes)
{
    std::filesystem::path path = std::filesystem::path(root) / relative;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return 0;
    // The narrow form: a path's own characters are wide on Windows.
    FILE *f = fopen(path.string().c_str(), "wb");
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
