// The demo data's movies: a short intro with sound and its subtitle file, the rooms' films and the
// options datapad's opening and closing.
#pragma once

#include <string>

int DemoData_WriteMovies(const std::string &root);
