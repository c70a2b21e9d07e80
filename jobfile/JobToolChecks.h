// A job's operation refused as its machining form refuses it before a build (machining/FormChecks.h),
// told in a job runner's words: a tool of a kind the form's chooser does not offer, a tool whose
// cutting data the tool form would not take, a setting the form refuses with its own message.
#pragma once
#include <span>
#include <string>

struct FormRefusal;

namespace jobfile {

struct Operation;

// "line N: what is wrong" (N the line of the tool refused, or none for a setting: the operation's
// section then). what: the operation as the message names it ("a profile", "an inlay profile");
// kinds: what its form offers for the tool refused.
std::string RefusalText(const Operation& operation, const FormRefusal& refusal, const std::string& what,
                        std::span<const int> kinds);

}  // namespace jobfile
