// The value table and the name lookups over the name directory.
#pragma once

#include "TamselRecords.h"

// Builds the value table segment `DITshmfile` of `Entries` entries from the
// name directory segment `RITshmfile` of `RITSize` records. Both names are
// changed in place by the segment layer. 0, or -1 after its failure line.
int CreateDVSITable(char* RITshmfile, int RITSize, char* DITshmfile, int Entries);

// Ordered search of a name directory sorted by name with ':' read as '_'.
// `ritsize` is the index of the last entry (the entry count minus one).
// The key is upper-cased with ':' turned into '_'. Position of the entry, or
// -1 after the "Name not found" line.
int FindRealIndexByName(const char* ModelName, const RealIndexTableEntry* rite, int ritsize);
// The same search without any line, as the console program uses it.
int FindRealIndexByNameQuiet(const char* ModelName, const RealIndexTableEntry* rite, int ritsize);
// The value index (`Offset`) of the matching entry, or -1 after its line.
int FindDVSIndexByName(const char* ModelName, const RealIndexTableEntry* rite, int ritsize);
