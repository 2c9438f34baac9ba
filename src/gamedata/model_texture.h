// Hardware texture records of the OPT models.
#pragma once

void D3DInfo_InitPool(void);
