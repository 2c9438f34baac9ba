#include "movie_demo.h"

#include <math.h>

#include <string>

#include "art_canvas.h"
#include "formats/file_tree.h"
#include "formats/tiny_movie_writer.h"

namespace {

struct Film {
    const char *title, *subtitle;
    int frames;
};

// Picture n: stars drifting past, a craft crossing from the left and growing, the title fading
// in over the second half.
void paint(int n, int width, int height, uint8_t *rgb, void *user)
{
    const Film *film = (const Film *)user;
    const float t = (float)n / (float)(film->frames > 1 ? film->frames - 1 : 1);
    ArtCanvas c = ArtCanvas_Make(width, height, {4, 6, 16, 255});
    ArtCanvas_Gradient(c, 0, height / 2, width, height / 2, {4, 6, 16, 255}, {20, 14, 40, 255});
    uint32_t seed = 7;
    for (int s = 0; s < 90; ++s) {
        seed = seed * 1664525u + 1013904223u;
        const int depth = 1 + (int)(seed >> 30);
        const int x = (int)((seed >> 8) % (uint32_t)width), y = (int)((seed >> 16) % (uint32_t)height);
        const int moved = ((x - n * depth * 2) % width + width) % width;
        const uint8_t v = (uint8_t)(90 + 50 * depth);
        ArtCanvas_Fill(c, moved, y, depth > 2 ? 2 : 1, 1, {v, v, (uint8_t)(v + 20 > 255 ? 255 : v + 20), 255});
    }
    // The craft: a wedge with an engine glow.
    const int cx = (int)(-40 + t * (width + 40) * 0.7f), cy = height * 2 / 3 - (int)(t * 20);
    const int size = 10 + (int)(t * 24);
    for (int k = 0; k < size; ++k)
        ArtCanvas_Fill(c, cx - size + k, cy - (size - k) / 3, size - k + k, 1 + (size - k) * 2 / 3,
                       {170, 180, 200, 255});
    ArtCanvas_Disc(c, cx - size, cy, size / 4 + 1, {120, 190, 255, 255});
    if (t > 0.4f) {
        const float fade = (t - 0.4f) / 0.6f;
        ArtCanvas_Text(c, film->title, width / 2, height / 4, 34,
                       ArtCanvas_Mix({4, 6, 16, 255}, {255, 200, 90, 255}, fade), 1, 1);
        ArtCanvas_Text(c, film->subtitle, width / 2, height / 4 + 44, 14,
                       ArtCanvas_Mix({4, 6, 16, 255}, {200, 210, 230, 255}, fade), 0, 1);
    }
    for (size_t i = 0; i < c.pixels.size(); ++i)
        rgb[i * 3] = c.pixels[i].r, rgb[i * 3 + 1] = c.pixels[i].g, rgb[i * 3 + 2] = c.pixels[i].b;
}

int write_film(const std::string &root, const char *name, const Film &film, int audio_rate)
{
    formats::TinyMovieDesc desc;
    desc.width = 320;
    desc.height = 240;
    desc.frames = film.frames;
    desc.audio_rate = audio_rate;
    desc.audio_channels = 2;
    desc.paint = paint;
    desc.paint_user = (void *)&film;
    const std::string path = std::string("MOVIES/") + name + ".SNM";
    return formats::WriteFile(root, path, {}) && formats::WriteTinyMovie((root + "/" + path).c_str(), desc);
}

}  // namespace

int DemoData_WriteMovies(const std::string &root)
{
    static const Film prologue = {"DRAKMOOR", "The frontier needs pilots", 50};
    int ok = write_film(root, "PROLOGUE", prologue, 22050);
    ok =
        ok && formats::WriteText(root, "MOVIES/PROLOGUE.sub", "-1,400\n255,255,255\n5,40\n12\nVelmora demo movie\n*\n");
    // The intro: three short films before the concourse.
    static const Film intro[3] = {
        {"VELMORA", "presents", 24}, {"ALPHA SQUADRON", "Vessa sector", 24}, {"DRAKMOOR", "", 48}};
    const char *names[3] = {"LOGOFINAL", "WPINTRO", "INTRO_FINAL"};
    for (int i = 0; i < 3; ++i) ok = ok && write_film(root, names[i], intro[i], 0);
    // The last intro film carries a subtitle, so the HD view redraws one at start-up.
    ok = ok && formats::WriteText(root, "MOVIES/INTRO_FINAL.sub",
                                  "-1,400\n255,255,255\n4,44\n12\nAlpha Squadron stands ready\n*\n");
    // The first battle's film, which the game-data check asks for among the installed movies.
    static const Film battle = {"BATTLE ONE", "The Mule's run to Vessa Station", 36};
    ok = ok && write_film(root, "BATTLE1", battle, 22050);
    // The briefing room's short film before the mission's page.
    static const Film briefroom = {"BRIEFING", "Alpha flight, to the briefing room", 30};
    ok = ok && write_film(root, "BRIEFROOM", briefroom, 0);
    // The film room's pod opening, before the list of films.
    static const Film pod = {"FILM ROOM", "Recorded flights", 24};
    ok = ok && write_film(root, "POD", pod, 0);
    // The options datapad's opening and closing films: a few frames each, so a player's keys
    // reach the datapad at once.
    static const Film datapad = {"OPTIONS", "", 2};
    ok = ok && write_film(root, "DATAPAD", datapad, 0);
    ok = ok && write_film(root, "DPCLOSE", datapad, 0);
    return ok;
}
