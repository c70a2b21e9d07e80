// The sibling products' 3D design files (".b3d"): structured-storage files whose streams each
// hold one archive. ioB3dFile walks such a file in a fixed order and hands what it finds to
// virtual hooks; the file is opened for reading only, with exclusive access, and never written.
// Every failure is reported once as a kind and a code (ReportError) and the read answers false.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/CArchive.h"
#include "platform/COleStreamFile.h"
#include "util/utSSFile.h"

class utClassData;
class utParameterList;

// One stream of the current storage, open with an archive over it while this object lives.
class ioB3dStream {
public:
    ioB3dStream(utSSFile& file, const wchar_t* name);
    ~ioB3dStream();
    ioB3dStream(const ioB3dStream&) = delete;
    ioB3dStream& operator=(const ioB3dStream&) = delete;

    bool IsOpen() const { return m_archive.has_value(); }
    CArchive& Archive() { return *m_archive; }
    // The object of the expected class that the stream holds next: anything else, a reference
    // to an object read before, or none is refused (CArchiveException). The caller owns it.
    CObject* ReadObject(const CRuntimeClass* expected);

private:
    COleStreamFile m_stream;
    std::optional<CArchive> m_archive;
};

// Enters a storage of the current one for its lifetime (when it exists) and leaves it again.
class ioB3dStorage {
public:
    ioB3dStorage(utSSFile& file, const wchar_t* name);
    ~ioB3dStorage();
    ioB3dStorage(const ioB3dStorage&) = delete;
    ioB3dStorage& operator=(const ioB3dStorage&) = delete;
    bool IsOpen() const { return m_open; }

private:
    utSSFile& m_file;
    bool m_open;
};

class ioB3dFile {
public:
    ioB3dFile();
    virtual ~ioB3dFile();
    ioB3dFile(const ioB3dFile&) = delete;
    ioB3dFile& operator=(const ioB3dFile&) = delete;

    // The walk. With a material block (of the installed material block class), the file's block
    // is copied into it. False after a failure, which has been reported.
    bool Read(const std::wstring& path, CObject* materialBlock);
    // Closes every open storage and the file, clears the path and deletes the version data.
    void Close();

    const std::wstring& GetPath() const { return m_path; }
    // The version list read from the file, for the hooks while the walk runs (Close deletes it).
    const utParameterList* GetVersionData() const { return m_versionData.get(); }

    // Error kinds.
    enum { ErrorOpen = 1, ErrorVersionData = 3, ErrorMissing = 4, ErrorContent = 5 };

protected:
    // Each answers true to go on; false stops the read with the hook's error.
    virtual bool OnReliefInfo(utSSFile& file, int32_t a, int32_t b, uint8_t flag);
    virtual bool OnTriangleModelInfo(utSSFile& file, int32_t a, int32_t b);
    virtual bool OnMachiningDataInfo(utSSFile& file, int32_t version, int32_t count);
    virtual bool OnRotaryMachiningDataInfo(utSSFile& file, int32_t a, int32_t b);
    // Takes the object; the base deletes it.
    virtual bool OnClassData(utClassData* data);
    virtual bool OnMaterialData(utSSFile& file);
    virtual bool OnApplicationData(utSSFile& file);
    // Shows the text of string 500 + kind (kinds 1 to 5, else "Internal Error"), a blank line, the
    // file's path and the code in brackets.
    virtual void ReportError(int kind, int code);

    // The entries every version list holds.
    bool CheckVersionData() const;

private:
    // The steps of the walk; kind 0 when they all went through.
    struct Failure {
        int kind = 0, code = 0;
    };
    Failure Walk(CObject* materialBlock);

    utSSFile m_file;
    std::wstring m_path;
    std::unique_ptr<utParameterList> m_versionData;
};

// The report text of an error (what ReportError shows).
std::wstring ioB3dErrorText(int kind, int code, const std::wstring& path);
