#pragma once
// The run-time scene-graph node as the document model sees it: the narrow
// interface through which a document node drives the node that does its
// work. The document library depends on core only, so the scene-graph base
// node (and the node types that embed one) implement this interface; the
// document side never reaches further into the scene graph than this.

#include "core/math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FXBase {

// An animatable value of a run-time node, found by name.
class RuntimeEnvelope {
public:
    virtual ~RuntimeEnvelope() = default;
    virtual const std::string& GetName() const = 0;
};

// A named input slot of a run-time node.
class RuntimeNodeInput {
public:
    virtual ~RuntimeNodeInput() = default;
    // The owner envelope's name when the input belongs to one, else its own
    // (empty when it has none).
    virtual const std::string& GetName() const = 0;
    // True for the input held inside an envelope.
    virtual bool HasOwnerEnvelope() const = 0;
    // 1 for a standalone input, 0 for an envelope's input.
    virtual uint32_t GetFlags() const = 0;
};

class RuntimeNode {
public:
    // Flag-word bits that make a node time-dependent.
    enum { FLAG_TIME_DEPENDENT_MASK = 0x3 };

    virtual ~RuntimeNode() = default;

    // Written by the document node on every update.
    virtual void SetTimeRange(int32_t start, int32_t end) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetColourValue(int32_t colour) = 0;

    virtual uint32_t GetFlags() const = 0;
    // Translation of the first transform matrix (elements 12, 13, 14).
    virtual Core::Vector3 GetTranslation() const = 0;
    // Product of per-class primes.
    virtual uint32_t GetTypeId() const = 0;

    virtual RuntimeEnvelope* FindEnvelope(const std::string& name) = 0;
    virtual RuntimeNodeInput* FindNodeInput(const std::string& name) = 0;
    // Appends every input, the inputs held by its envelopes included.
    virtual void GetNodeInputs(std::vector<RuntimeNodeInput*>& inputs) = 0;
    // Appends the names of the node's exposed resources.
    virtual void GetExposedResourceNames(std::vector<std::string>& names) = 0;
};

} // namespace Tessarine::FXBase
