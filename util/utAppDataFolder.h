// The application's data folder, $XDG_DATA_HOME/Bramlex/<title>/V<major>.<minor>
// (~/.local/share when the variable is unset), and its standard subfolders. Each path is computed
// once and then served from a cache; the caches are guarded, and the shell fills them at start-up
// (utInitAppDataFolders) before the post-processor scanner thread starts.
#pragma once
#include <string>

// "V%d.%01d" of the major version 1 and the program version number / 100: 507 gives "V1.5".
std::wstring utVersionFolderName(int programVersionNumber);

// The user's data folder, $XDG_DATA_HOME (~/.local/share when the variable is unset or not
// absolute); empty when neither gives an absolute path.
std::wstring utGetXdgDataHome();

// Empty when no data folder can be found (neither XDG_DATA_HOME nor HOME is an absolute path).
std::wstring utGetAppDataFolder();
// The data folder, '/', and "ToolDatabase", "PostP", "ToolpathDefaults" or "BitmapTextures"; only
// paths, nothing is created.
std::wstring utGetToolDatabaseFolder();
std::wstring utGetPostProcessorFolder();
std::wstring utGetToolpathDefaultsFolder();
std::wstring utGetBitmapTexturesFolder();

bool utAppDataFolderExists();
// True when the data folder exists or has been created with its missing parents.
bool utCreateAppDataFolder();

// Fills every cache; called by the shell before a second thread starts.
void utInitAppDataFolders();
// Empties the caches, so that the next call computes again (a changed title, tests).
void utResetAppDataFolders();
