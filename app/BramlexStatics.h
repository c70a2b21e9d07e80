// What the program sets up before anything else runs: the application object and the archive's
// record of every class a stored file can name. main calls it first, so no stored class depends
// on the order of static construction between libraries, and a class whose code nothing else in
// the program refers to is still linked in and can be read.
#pragma once

void BramlexConstructStatics();
