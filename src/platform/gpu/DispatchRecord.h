#pragma once
// A compute program as a start first dispatched it: the hash of its text
// (ProgramWorker::TextHash) and, for a program that reads textures,
// samplers or images, what was bound to it then (gl/BoundState.h: the
// state a software rasterizer keys the program's code by), empty for the
// others. A start's list is in the order of those first dispatches.
// A record whose bindings are kUnbound is not a use but a text the start
// linked and never bound (Device::GetUnboundTexts).

#include <cstdint>
#include <string>

namespace Tessarine::Platform::Gpu {

struct DispatchRecord {
    uint64_t hash = 0;
    std::string bound;
    static constexpr const char* kUnbound = "n";
    bool operator==(const DispatchRecord& other) const { return hash == other.hash && bound == other.bound; }
};

} // namespace Tessarine::Platform::Gpu
