// What the builders of machining/ share in their shape: each kind takes one request (its
// settings by value, its contours owned or borrowed as the type says, and the job's context) and
// gives one result (the toolpath, its preview and what the build tells or asks).
#pragma once
#include <memory>

#include "machining/MachiningContext.h"

class mcToolpath;
class vdContourGroup;

// Something a build reads or works on but does not keep: it stays the caller's, who keeps it
// alive through the build. Empty when the caller has none to give.
template <class T>
class Borrowed {
public:
    Borrowed() = default;
    Borrowed(T* object) : m_object(object) {}
    Borrowed(T& object) : m_object(&object) {}

    T* get() const { return m_object; }
    T& operator*() const { return *m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// Contours a build takes over: they are the build's from the call on, on every way out.
using OwnedContours = std::unique_ptr<vdContourGroup>;

// What every build gives back; a kind's result adds what is its own.
struct BuildResult {
    BuildResult();
    BuildResult(BuildResult&&) noexcept;
    BuildResult& operator=(BuildResult&&) noexcept;
    ~BuildResult();

    std::unique_ptr<mcToolpath> toolpath;     // null when nothing came out
    std::unique_ptr<vdContourGroup> preview;  // the 2D preview, when one was asked for and made
    // What the build tells, in the order met, and at most one question (the material too thin,
    // MaterialTooThinNotice) that the toolpath is kept only when answered with OK.
    BuildNotices notices;
    bool cancelled = false;  // the user cancelled a long step
    // Stopped before building, with a notice that says why, or refused by the person.
    bool refused = false;
    // The depth below the material's top the toolpath reaches when it asks the question, else 0.
    double depth = 0.0;

    const BuildNotice* Question() const { return FindBuildQuestion(notices); }
};
