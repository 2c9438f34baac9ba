// A few small OPT models for the demo data: a textured craft, an untextured prop and a station
// of several meshes sharing textures.
#include <string>

#include "formats/file_tree.h"
#include "formats/opt_writer.h"

int OptDemo_Write(const std::string &root)
{
    int ok = 1;
    ok &= formats::WriteFile(root, "FLIGHTMODELS/DEMOFIGHTER.OPT",
                             formats::OptWrite(formats::OptSampleModel(2, 1, 32, 9001)));
    // The outside view of the player's own craft.
    ok &= formats::WriteFile(root, "FLIGHTMODELS/DEMOFIGHTEREXTERIOR.OPT",
                             formats::OptWrite(formats::OptSampleModel(2, 1, 32, 9001)));
    // The cockpits of the player's craft and of combat-simulator and obstacle-course flights.
    ok &= formats::WriteFile(root, "FLIGHTMODELS/DEMOFIGHTERCOCKPIT.OPT",
                             formats::OptWrite(formats::OptSampleModel(1, 0, 0, 0)));
    ok &= formats::WriteFile(root, "FLIGHTMODELS/COMBATSIMCOCKPIT.OPT",
                             formats::OptWrite(formats::OptSampleModel(1, 0, 0, 0)));
    ok &= formats::WriteFile(root, "FLIGHTMODELS/DEMOPROP.OPT", formats::OptWrite(formats::OptSampleModel(1, 0, 0, 0)));
    ok &= formats::WriteFile(root, "FLIGHTMODELS/DEMOSTATION.OPT",
                             formats::OptWrite(formats::OptSampleModel(6, 3, 64, 9101)));
    return ok;
}
