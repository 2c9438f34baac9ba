// The game's two case-insensitive text comparisons (ASCII letters only), with their own results.
#pragma once

// lower(a[i]) - lower(b[i]) at the first difference, bytes taken as unsigned; 0 when equal.
int Qor_Stricmp(const char *a, const char *b);
// -1, 0 or 1.
int StrCmpI(const char *a, const char *b);
