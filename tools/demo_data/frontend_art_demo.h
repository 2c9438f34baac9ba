// Front-end art of the demo data: an ABP font, an FLC animation and a CBM image.
#pragma once

#include <string>

int WriteFrontendArtDemo(const std::string &root);
