// Text for a recorded scene, drawn by the toolkit as the view's canvas draws it (the label font,
// no smoothing) into small pictures on the thread that records: the bands that draw the scene
// later touch no toolkit object. Pictures of the same text and colours are made once.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "drawing/vcSceneList.h"

class wxBitmap;
class wxMemoryDC;

class vcWxSceneText : public vcSceneText {
public:
    vcWxSceneText();
    ~vcWxSceneText() override;
    vcPixel Extent(const std::wstring& text) override;
    std::shared_ptr<const vcScenePicture> Draw(const std::wstring& text, uint32_t colour, bool transparent,
                                               uint32_t background, vcPixel& origin) override;

private:
    using Key = std::tuple<std::wstring, uint32_t, bool, uint32_t>;
    struct Drawn {
        std::shared_ptr<const vcScenePicture> picture;
        vcPixel origin;
    };
    std::map<Key, Drawn> m_drawn;
    std::unique_ptr<wxBitmap> m_measureBitmap;
    std::unique_ptr<wxMemoryDC> m_measure;
};
