// The demo data's movies: a short intro with sound and its subtitle file.
#pragma once

#include <string>

int DemoData_WriteMovies(const std::string &root);
