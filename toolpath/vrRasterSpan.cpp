#include "toolpath/vrRasterSpan.h"

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(vrRasterSpan, vdLineSpan, 1)
