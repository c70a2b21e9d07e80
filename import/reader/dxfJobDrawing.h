// A DXF drawing read for a job without the program's drawing (the command-line job runner, the
// headless road of the tests): its vectors by layer, each with a UUID of its own, as the import
// reads them (the job's units, curves within its tolerance).
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class dxfLayerContours;
class vdContourGroup;

class dxfJobDrawing {
public:
    dxfJobDrawing();
    ~dxfJobDrawing();
    // False with the reader's reason.
    bool Read(const std::filesystem::path& path, bool metric, std::wstring& error);
    // Copies of the layer's vectors in the drawing's order at Z 0, as the document hands the
    // selected vectors to a builder; every layer's with an empty name; null for a layer the
    // drawing does not have.
    std::unique_ptr<vdContourGroup> Contours(const std::wstring& layer) const;
    // The layers in the drawing's table order.
    std::vector<std::wstring> Layers() const;
    // The layers a job's name reads as (case of every letter ignored, Unicode forms made one):
    // more than one where the drawing has layers that differ only so.
    std::vector<std::wstring> LayersNamed(const std::wstring& layer) const;

private:
    std::unique_ptr<dxfLayerContours> m_layers;
};
