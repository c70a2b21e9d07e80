/*
 * Defines the special members where mcToolpath and vdContourGroup are complete, as unique_ptr
 * needs to delete them.
 */
#include "machining/BuildResult.h"

#include "geometry/vdContourGroup.h"
#include "toolpath/mcToolpath.h"

BuildResult::BuildResult() = default;
BuildResult::BuildResult(BuildResult&&) noexcept = default;
BuildResult& BuildResult::operator=(BuildResult&&) noexcept = default;
BuildResult::~BuildResult() = default;
