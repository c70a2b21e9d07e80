// The tests' names of the saver for runs without windows (post/mcFixedPathSaver.h).
#pragma once
#include "post/mcFixedPathSaver.h"

namespace fixed_path_saver {

using SaveTo = mcFixedPathDialogs;
using Saver = mcSingleToolpathSaver;

}  // namespace fixed_path_saver
