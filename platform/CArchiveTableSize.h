// The size of the archive's table of what it wrote, known before it is written. An archive of a
// large drawing enters millions of objects; grown by doubling from nothing, its table would be
// made, filled and thrown away a dozen times, and every fresh page of it faulted in. A writer
// that knows roughly how many objects and classes it will write says so first.
#pragma once
#include <cstddef>

// The next table made on this thread is made with room for about this many entries at once (it
// still grows when more come). 0 takes back a word given and not yet used.
void CArchiveExpectEntries(std::size_t entries);
// How many entries the last table that went on this thread held: what a trial write entered (the
// indices given without an entry not counted).
std::size_t CArchiveLastTableEntries();
