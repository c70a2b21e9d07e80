// The rules of the 3D view's pictures that need no window: the file types a picture is saved as,
// the save dialog's filter and remembered entry, and where a picture goes on a printed page.
#pragma once
#include <string>

// The image types, numbered as the saved request keeps them.
enum b3dImageType { b3dImageNone = 0, b3dImageBMP = 1, b3dImageGIF = 2, b3dImageJPEG = 3, b3dImagePNG = 4 };

// The type of a file name's extension, whatever its case ("x.PNG" is a PNG); none for others.
int b3dImageTypeFromPath(const std::wstring& path);

// The name the person meant: "pic3d.png" typed over the selected name part of the proposed
// "untitled.bmp" comes back from the chooser as "pic3d.png.bmp"; a picture's name whose part
// before its last extension ends in a picture extension of its own loses the last one.
std::wstring b3dTypedImagePath(const std::wstring& path);
// The save dialog's entry (1 to 4) of an image type; 0 for none.
int b3dFilterEntryOfType(int type);

// The save dialog: its filter (BMP, JPEG, PNG, GIF, in that order), the entry chosen last (1 to
// 4, from "SaveImage"/"ImageType") and the default extension of an entry ("" for none).
std::wstring b3dImageSaveFilter();
int b3dGetSavedFilterEntry();
void b3dSetSavedFilterEntry(int entry);
std::wstring b3dDefaultImageExtension(int filterEntry);

// Where a picture of imageWidth x imageHeight goes on a page of pageWidth x pageHeight: as large
// as fits with its proportions kept, centred. False (nothing to draw) when any size is not
// positive or the fitted picture has no pixels.
struct b3dPagePlacement {
    int x = 0, y = 0, width = 0, height = 0;
};
bool b3dFitPictureToPage(int imageWidth, int imageHeight, int pageWidth, int pageHeight, b3dPagePlacement& placement);
