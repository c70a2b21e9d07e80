// A machining form's refusal to build (machining/FormChecks.h) told to the person.
#pragma once
#include "machining/FormChecks.h"

// The tool's values under the tool form's heading, a setting or a tool of a kind the chooser does
// not offer as a notice; nothing for no tool (Calculate is greyed then).
void uiShowFormRefusal(const FormRefusal& refusal);
