// The clipboard as copy, cut and paste see it: one private format of our own that carries drawing
// objects between jobs and between running copies of the program. The desktop's clipboard stands
// behind this interface (bcdWxClipboard); tests and the plain core use the one in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class bcdClipboard {
public:
    // The format's registered name: fixed, so that two running copies meet.
    static constexpr const char* formatName = "application/x-zentu-drawing-objects";

    virtual ~bcdClipboard() = default;
    // Whether data of our format is on the clipboard, as last learnt: cheap enough for the update
    // rules, which ask it on every idle pass. A paste asks the clipboard itself (GetData).
    virtual bool IsFormatAvailable() = 0;
    // The clipboard is held open only for one copy or paste; false when another holds it.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // While open: SetData empties the clipboard and puts the bytes on it in our format; GetData
    // answers false when the clipboard holds none.
    virtual bool SetData(const std::vector<uint8_t>& bytes) = 0;
    virtual bool GetData(std::vector<uint8_t>& bytes) = 0;
    // The size of our format's data on the clipboard when it is known at once, without asking the
    // desktop (our own copy still on it); 0 otherwise. A paste of many objects then reads them
    // under its bar.
    virtual size_t KnownDataSize() { return 0; }
};

// A clipboard in memory, with switches that make it behave as a busy or refusing desktop would.
class bcdMemoryClipboard : public bcdClipboard {
public:
    bool IsFormatAvailable() override { return hasData; }
    bool Open() override;
    void Close() override { open = false; }
    bool SetData(const std::vector<uint8_t>& bytes) override;
    bool GetData(std::vector<uint8_t>& bytes) override;
    size_t KnownDataSize() override { return hasData ? data.size() : 0; }

    std::vector<uint8_t> data;
    bool hasData = false;
    bool open = false;
    // Open fails this many more times.
    int busyCount = 0;
    bool refuseSet = false;
    int opens = 0;
    int sets = 0;
};

// The clipboard the document uses: the one installed (not owned), else one in memory for the
// whole process. Answers the one it replaces (null for the built-in one).
bcdClipboard* bcdSetClipboard(bcdClipboard* clipboard);
bcdClipboard& bcdGetClipboard();
