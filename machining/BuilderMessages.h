// The strings the builders of machining/ and their document halves tell or ask, by one name each.
// A builder names an id from here, never a number of its own, so that two operations that say the
// same thing say it with the same string.
#pragma once

namespace BuilderMessage {
inline constexpr unsigned NothingSelected = 102;
// The title of the bar of a long step that was given no progress of its own.
inline constexpr unsigned PreparingVectors = 116;
// The material-too-thin question (MaterialTooThinQuestion).
inline constexpr unsigned MaterialTooThin = 127;
inline constexpr unsigned FlatBelowCarving = 270;
// A pocket's clearance tool more pointed than its carving V-bit: told, then built.
inline constexpr unsigned ClearanceMorePointed = 276;
inline constexpr unsigned NothingForClearance = 272;
inline constexpr unsigned NoToolpath = 285;
inline constexpr unsigned TabsZeroSize = 350;
inline constexpr unsigned NoTabs = 351;
inline constexpr unsigned TooDeepForSharpening = 359;
inline constexpr unsigned NoCentre = 435;
inline constexpr unsigned LeadsTrimmed = 440;
inline constexpr unsigned FlutingStepdown = 686;
// Nothing left after offsetting: a profile's offsets, a pocket's inlay boundary.
inline constexpr unsigned NoOffsetGeometry = 690;
inline constexpr unsigned ClearanceSuffix = 693;
inline constexpr unsigned NoAllowanceBoundary = 696;
inline constexpr unsigned InlayStepTooDeep = 699;
inline constexpr unsigned InlayStepWidth = 700;
inline constexpr unsigned InlayStepDepth = 701;
// Offsets that could not be tied to their vectors: a profile's, a pocket's inlay boundary.
inline constexpr unsigned OffsetsUnlinked = 723;
inline constexpr unsigned TabsNotTransferred = 724;
inline constexpr unsigned TooManyPasses = 966;
inline constexpr unsigned TooManyClearanceSteps = 967;
inline constexpr unsigned TooManyClearancePasses = 968;
inline constexpr unsigned AllowanceTooManySteps = 969;
inline constexpr unsigned InlayStepTooManyRings = 975;
// A toolpath whose moves would pass what one toolpath holds (CheckToolpathMoves).
inline constexpr unsigned TooManyMoves = 976;
// A tool of a kind the form's chooser does not offer.
inline constexpr unsigned ToolKindRefused = 1300;

// The names the forms propose, a format with one number each.
inline constexpr unsigned PocketName = 353;
inline constexpr unsigned ProfileName = 354;
inline constexpr unsigned InlayPocketName = 692;
inline constexpr unsigned InlayProfileName = 694;
inline constexpr unsigned InlayPocketProfileName = 695;
inline constexpr unsigned SteppedInlayProfileName = 697;
}  // namespace BuilderMessage
