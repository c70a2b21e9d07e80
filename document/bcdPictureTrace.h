// Tracing a picture of the drawing into vectors: the one picture the selection holds, its grey
// levels as the person sees them, and the traced contours put on a new layer named after the
// picture, in the picture's place and size, as one undo step. The trace form opens through the
// runner the forms install.
#pragma once
#include <functional>
#include <string>

#include "import/trace/imgPictureTrace.h"

class BramlexCadDoc;
class utProgressBar;
class vcCadBitmap;

// The picture's grey levels through its own colours (not the faded ones it is drawn with).
imgGreyPicture bcdPictureGrey(const vcCadBitmap& picture);

// The layer name for the picture's vectors: its file's name without folder and extension, or
// the given fallback when it came from no file.
std::wstring bcdPictureLayerName(const vcCadBitmap& picture, const std::wstring& fallback);

enum class bcdTraceOutcome { Added, Nothing, Cancelled, Refused, TooMany };

// Traces the picture and adds its contours to a new layer, with one undo step (the layer and its
// vectors); the new vectors become the selection and the current layer stays the one it was.
// Nothing traced, a cancel through the progress, a trace past the settings' limits (TooMany) or
// bad settings leave the job as it was. made: the number of vectors added.
bcdTraceOutcome bcdAddTracedPicture(BramlexCadDoc& doc, const vcCadBitmap& picture, const imgTraceSettings& settings,
                                    utProgressBar* progress, int* made = nullptr);

// The trace command: the form for the one selected picture; a message when the selection holds
// no single picture. Nothing while the program works.
void bcdRunTracePicture(BramlexCadDoc& doc);

// The trace form (installed by the forms; none in the core's tests): opens for the job's picture.
using bcdTracePictureRunner = std::function<void(BramlexCadDoc& job, vcCadBitmap& picture)>;
bcdTracePictureRunner bcdSetTracePictureRunner(bcdTracePictureRunner runner);
const bcdTracePictureRunner& bcdGetTracePictureRunner();
