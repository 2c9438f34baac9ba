// Files named by host paths in UTF-8: any letters reach the file on every system, and a path
// that cannot name a file is refused with its reason.
#include <SDL3/SDL_filesystem.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "platform/host_file.h"
#include "support/test_support.h"

namespace {

using velmora_test::TempDir;

// Reads through the function under test, with no buffer for the reason. Binary mode keeps the
// bytes as written, and the 64 byte buffer is ample for the short texts used here. A file that
// cannot be opened gives "<fail>".
std::string read_back(const std::string &path)
{
    FILE *f = Kelvo_OpenHostFile(path.c_str(), "rb", nullptr, 0);
    if (!f) return "<fail>";
    char buffer[64];
    size_t n = fread(buffer, 1, sizeof buffer, f);
    fclose(f);
    return std::string(buffer, n);
}

TEST(HostFile, PathsWithAnyLettersWriteAndReadBack)
{
    TempDir dir;
    // é, ü, ß, a space and a CJK letter, in the folder and in the name.
    const std::string folder = dir.Join("d\xC3\xA9mo-\xC3\xBC \xE6\x98\x9F");
    ASSERT_TRUE(SDL_CreateDirectory(folder.c_str())) << SDL_GetError();
    // The literal is split after \x9F because a hex escape takes in each hex digit that follows,
    // and the letter e is one.
    const std::string path = folder +
                             "/Stra\xC3\x9F"
                             "e \xE6\x98\x9F.txt";
    char reason[256];
    FILE *f = Kelvo_OpenHostFile(path.c_str(), "wb", reason, sizeof reason);
    ASSERT_NE(f, nullptr) << reason;
    ASSERT_EQ(fwrite("letters", 1, 7, f), 7u);
    // Buffered bytes may reach the file only on closing, so the result is checked, and the file is
    // closed before it is read, measured and renamed.
    ASSERT_EQ(fclose(f), 0);
    EXPECT_EQ(read_back(path), "letters");
    // The file is found by SDL's own UTF-8 functions under the same name: the letters were kept.
    SDL_PathInfo info;
    ASSERT_TRUE(SDL_GetPathInfo(path.c_str(), &info)) << SDL_GetError();
    EXPECT_EQ(info.size, 7u);
    // The first path is the source and the second the name it takes; the contents must arrive
    // unchanged.
    ASSERT_TRUE(Kelvo_ReplaceHostFile(path.c_str(), (folder + "/\xC3\xA9.txt").c_str())) << SDL_GetError();
    EXPECT_EQ(read_back(folder + "/\xC3\xA9.txt"), "letters");
    EXPECT_TRUE(Kelvo_RemoveHostFile((folder + "/\xC3\xA9.txt").c_str()));
    EXPECT_EQ(read_back(folder + "/\xC3\xA9.txt"), "<fail>");
}

TEST(HostFile, BadPathsAreRefusedWithTheirReason)
{
    TempDir dir;
    ASSERT_TRUE(SDL_CreateDirectory(dir.Join("a folder").c_str()));
    // The file name alone already has KELVO_HOST_PATH_MAX letters, so the whole path is over the
    // limit wherever the temporary folder lies.
    const std::string long_path = dir.Join(std::string(KELVO_HOST_PATH_MAX, 'x'));
    // In the broken sequence \xC3 announces a second byte, but "(" cannot be one. \xC0\xAF is "/"
    // stretched to two bytes, and \xED\xA0\x80 encodes U+D800. The reason column is only a part of
    // the expected message.
    struct Case {
        const char *name;
        std::string path;
        const char *mode;
        int error;
        const char *reason;
    } cases[] = {
        {"no path", "", "rb", EINVAL, "no file path given"},
        {"a broken UTF-8 sequence", dir.Join("bad\xC3("), "wb", EILSEQ, "not valid UTF-8"},
        {"an overlong form", dir.Join("bad\xC0\xAF"), "rb", EILSEQ, "not valid UTF-8"},
        {"a surrogate", dir.Join("bad\xED\xA0\x80"), "rb", EILSEQ, "not valid UTF-8"},
        {"too long", long_path, "wb", ENAMETOOLONG, "too long"},
        {"a folder read", dir.Join("a folder"), "rb", EISDIR, "is a folder, not a file"},
        {"a folder written", dir.Join("a folder"), "wb", EISDIR, "is a folder, not a file"},
        {"no such file", dir.Join("none.txt"), "rb", ENOENT, "none.txt"},
    };
    for (const Case &c : cases) {
        // Both are preset, so a reason or an errno left from the previous row cannot pass for this
        // one's.
        char reason[256] = "unset";
        errno = 0;
        FILE *f = Kelvo_OpenHostFile(c.path.c_str(), c.mode, reason, sizeof reason);
        EXPECT_EQ(f, nullptr) << c.name;
        if (f) fclose(f);
        EXPECT_EQ(errno, c.error) << c.name;
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
    EXPECT_EQ(Kelvo_OpenHostFile(nullptr, "rb", nullptr, 0), nullptr);
    // Nothing was made under a refused name.
    SDL_PathInfo info;
    // Mode "wb" would have created the file, so the refusal has to come before anything is opened.
    EXPECT_FALSE(SDL_GetPathInfo(dir.Join("bad\xC3(").c_str(), &info));
}

// Covers valid forms of one to four bytes, then a cut sequence, overlong forms, a surrogate,
// U+110000 just past the last code point, a byte that UTF-8 never uses and a lone continuation
// byte.
TEST(HostFile, Utf8Validation)
{
    struct Case {
        const char *text;
        int valid;
    } cases[] = {
        {"plain", 1},    {"d\xC3\xA9mo", 1},  {"\xE6\x98\x9F", 1}, {"\xF0\x9F\x9A\x80", 1}, {"\xC3", 0},
        {"\xC0\xAF", 0}, {"\xE0\x80\xAF", 0}, {"\xED\xA0\x80", 0}, {"\xF4\x90\x80\x80", 0}, {"\xFF", 0},
        {"\x80", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(Kelvo_IsValidUtf8(c.text), c.valid) << c.text;
    EXPECT_EQ(Kelvo_IsValidUtf8(nullptr), 0);
}

}  // namespace
