// The import command (32849): asks for a drawing with the open-file dialog and brings it into the
// open job, chosen by the file's extension whatever its case. DXF and DWG drawings go to the
// document's vector import (the selection is cleared before and the view redrawn after);
// PostScript, EPS, AI and PDF drawings to its PostScript import, whose objects end selected; the
// sibling products' photo-carving, 3D design and 3D model files (".qlt", ".b3d", ".b3m") to the
// document's readers of them (a 3D design or model file that does not import says so with string
// 376); every other format answers "Format Not Implemented". Also the window side of imports: Shift, the
// status-bar progress bar and the list of what a lenient read left out.
#pragma once
#include <string>
#include "util/controls/utCommandIds.h"

class BramlexCadDoc;
class wxWindow;

// The open-file dialog of the import; tests install a scripted one.
class BramlexFileChooser {
public:
    virtual ~BramlexFileChooser() = default;
    // filter is "text|patterns|..."; false when the user cancelled.
    virtual bool ChooseFileToOpen(wxWindow* parent, const std::wstring& filter, const std::wstring& extension,
                                  std::wstring& chosen) = 0;
};

class BramlexImportCommand {
public:
    static constexpr int CmdImport = cmd::ImportVectors;
    static constexpr unsigned IdsImportFilter = 211;
    static constexpr const wchar_t* DefaultExtension = L"dxf";
    static constexpr const wchar_t* NotImplementedText = L"Format Not Implemented";
    // The sibling products' files alone (33374), with their own dialog.
    static constexpr int CmdImportSiblingFile = cmd::ImportToolpaths;
    static constexpr unsigned IdsSiblingImportFailed = 376;

    enum class Format { Vector, PostScript, PhotoCarving, DesignFile, ModelFile, NotImplemented };
    // ".dxf" and ".dwg" in any case are drawings for the vector import; ".eps", ".ai" and ".pdf"
    // for the PostScript import; ".qlt", ".b3d" and ".b3m" the sibling products' files.
    static Format FormatOf(const std::wstring& path);

    // Null puts back the file dialog.
    static void SetFileChooser(BramlexFileChooser* chooser);
    // Installs the window side of imports for frame (the owner of the dialogs it shows), and
    // removes it again when frame goes.
    static void Install(wxWindow* frame);
    static void Uninstall(wxWindow* frame);

    // Asks for the file and imports it into doc; false when cancelled or nothing was imported.
    static bool Run(wxWindow* parent, BramlexCadDoc& doc);
    static bool ImportFile(BramlexCadDoc& doc, const std::wstring& path);
};
