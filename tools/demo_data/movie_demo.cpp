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
    return ok;
}
