// Where the model manager shows the progress of a long rebuild.
#pragma once
#include <memory>
#include <string>

class utProgressBar;

class cmProgressSource {
public:
    virtual ~cmProgressSource() = default;
    // A bar in the status bar with the text, gone when the object is; none when there is no bar.
    virtual std::unique_ptr<utProgressBar> CreateProgressBar(const std::wstring& text) = 0;
};
