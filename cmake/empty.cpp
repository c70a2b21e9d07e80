// A translation unit with nothing in it: the body of a library whose files are still to come, and
// the unit that compiles the wx precompiled header the window libraries share.
