// Tells the desktop about the program's document type, for the user only: a shared-mime-info
// package ($XDG_DATA_HOME/mime/packages/<type name>.xml) names the type by its extension with
// the description, and a desktop entry ($XDG_DATA_HOME/applications/<type name>.desktop) opens
// such files with this program and shows the icon. Each file is written whole.
#pragma once
#include <string>

// extension with its dot (".tsk"); icon an image file's path. Without openCommand no desktop
// entry is written (nothing would open the files). Stops at the first write that fails and
// answers false; nothing is reported.
bool RegisterFileType(const std::wstring& extension, const std::wstring& typeName, const std::wstring& description,
                      const std::wstring& icon, bool openCommand);

// The media type the registration gives a type name: "Zentu.Document" gives
// "application/x-zentu-document".
std::wstring utFileTypeMimeType(const std::wstring& typeName);
