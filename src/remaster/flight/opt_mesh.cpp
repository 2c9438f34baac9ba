#include "remaster/flight/opt_mesh.h"

int QorRemasterOptMesh_Init(KelvoVfs *, char *error, size_t error_size)
{
    if (error && error_size) error[0] = 0;
    return 1;
}
