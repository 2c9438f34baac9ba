// opt2gltf: converts an OPT model into <name>.gltf, <name>.bin and textures/<name>_TexNN.png in
// an output folder.
//   opt2gltf [--angle DEGREES] [--no-repair] [--emissive] MODEL.OPT OUTPUT_FOLDER [NAME]
// --angle smooths corner normals across edges bending no more than DEGREES (a negative angle
// keeps the model's own normals, repaired unless --no-repair); --emissive adds the self-lit maps.
// NAME defaults to the model file's name without its extension.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "assets/opt2gltf.h"
#include "assets/opt_model.h"

static int usage(void)
{
    fprintf(stderr, "usage: opt2gltf [--angle DEGREES] [--no-repair] [--emissive] MODEL.OPT OUTPUT_FOLDER [NAME]\n");
    return 2;
}

int main(int argc, char **argv)
{
    float angle = 40.0f;
    int repair = 1, emissive = 0;
    const char *words[3] = {nullptr, nullptr, nullptr};
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--angle") == 0 && i + 1 < argc) {
            char *end;
            angle = strtof(argv[++i], &end);
            if (*end) return usage();
        } else if (strcmp(argv[i], "--no-repair") == 0) {
            repair = 0;
        } else if (strcmp(argv[i], "--emissive") == 0) {
            emissive = 1;
        } else if (argv[i][0] == '-' || count == 3) {
            return usage();
        } else {
            words[count++] = argv[i];
        }
    }
    if (count < 2) return usage();
    std::string name;
    if (words[2]) {
        name = words[2];
    } else {
        name = words[0];
        size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) name.erase(0, slash + 1);
        size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && dot > 0) name.erase(dot);
    }
    char message[OPT_READER_MESSAGE_SIZE];
    OptReaderModel *model = opt_load_file(words[0], message);
    if (!model) {
        fprintf(stderr, "opt2gltf: %s\n", message);
        return 1;
    }
    bool ok = opt2gltf_convert(model, words[1], name.c_str(), angle, repair, emissive);
    opt_free(model);
    return ok ? 0 : 1;
}
