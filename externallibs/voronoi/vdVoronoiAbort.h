// The exception that ends a Voronoi computation: the toolkit's fatal exit, a cancel by the
// user and the time limit all raise it with code 1963. Only the code that drives the toolkit
// catches it; nothing catches everything.
#pragma once
#include <stdexcept>
#include <string>

class vdVoronoiAbort : public std::runtime_error {
public:
    static constexpr int kCode = 1963;
    explicit vdVoronoiAbort(const std::string& why = "Voronoi computation aborted")
        : std::runtime_error(why) {}
    int Code() const { return kCode; }
};
