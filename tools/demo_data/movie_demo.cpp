#include "movie_demo.h"

#include "formats/file_tree.h"
#include "formats/tiny_movie_writer.h"

int DemoData_WriteMovies(const std::string &root)
{
    formats::TinyMovieDesc desc;
    desc.width = 64;
    desc.height = 48;
    desc.frames = 50;
    desc.audio_rate = 22050;
    desc.audio_channels = 2;
    int ok = formats::WriteFile(root, "MOVIES/PROLOGUE.SNM", {});
    ok = ok && formats::WriteTinyMovie((root + "/MOVIES/PROLOGUE.SNM").c_str(), desc);
    ok =
        ok && formats::WriteText(root, "MOVIES/PROLOGUE.sub", "-1,400\n255,255,255\n5,40\n12\nVelmora demo movie\n*\n");
    // The intro: three short movies before the concourse.
    formats::TinyMovieDesc intro;
    intro.width = 64;
    intro.height = 48;
    intro.frames = 24;
    for (const char *name : {"LOGOFINAL", "WPINTRO", "INTRO_FINAL"}) {
        const std::string path = std::string("MOVIES/") + name + ".SNM";
        ok = ok && formats::WriteFile(root, path, {}) && formats::WriteTinyMovie((root + "/" + path).c_str(), intro);
    }
    return ok;
}
