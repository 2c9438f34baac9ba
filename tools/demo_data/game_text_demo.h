// The demo data's game texts and sprites: the dictionary, the string tables, DAT files and
// the sprite catalogue.
#pragma once

#include <string>

// Writes "qor.tab", "strings.txt", "fronttxt.txt", the DAT files and "RESDATA.TXT"; 1/0.
int WriteGameTextDemo(const std::string &root);
