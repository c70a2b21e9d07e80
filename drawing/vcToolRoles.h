// The roles of the job a tool works through, each null without a job. A tool is given only these,
// never the job itself; a job that plays every role (the document) hands them over in one.
#pragma once
#include <cstddef>
#include <type_traits>

class vcComponentHost;
class vcDrawingEdits;
class vcGuideHost;
class vcToolHost;
class vcToolpathPreviewHost;
class vcUndoHost;
class vcViewHost;

// A job that plays every role the tools are given.
template <class T>
concept vcPlaysEveryToolRole =
    std::is_convertible_v<T*, vcViewHost*> && std::is_convertible_v<T*, vcUndoHost*> &&
    std::is_convertible_v<T*, vcToolHost*> && std::is_convertible_v<T*, vcGuideHost*> &&
    std::is_convertible_v<T*, vcDrawingEdits*> && std::is_convertible_v<T*, vcComponentHost*> &&
    std::is_convertible_v<T*, vcToolpathPreviewHost*>;

struct vcToolRoles {
    vcViewHost* view = nullptr;
    vcUndoHost* undo = nullptr;
    vcToolHost* tools = nullptr;
    vcGuideHost* guides = nullptr;
    vcDrawingEdits* edits = nullptr;
    vcComponentHost* components = nullptr;
    vcToolpathPreviewHost* previews = nullptr;

    vcToolRoles() = default;
    vcToolRoles(std::nullptr_t) {}
    // Every role from one job that plays them all.
    template <vcPlaysEveryToolRole T>
    vcToolRoles(T* job)
        : view(job), undo(job), tools(job), guides(job), edits(job), components(job), previews(job)
    {
    }
};
