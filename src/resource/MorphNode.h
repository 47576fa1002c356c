#pragma once
// Keeps one weight envelope per morph target of the layer that its parent
// object node shows, matched by the morph's name: the envelope is named
// after the morph with " Weight" appended and starts at 0. The targets are
// built when the node is initialised and follow the layer: a layer change
// keeps the targets (and their animated weights) of the names the new layer
// also has, drops the rest and adds the new names. The render-side subclass
// blends the morphs with these weights.

#include "core/system/DynamicArray.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"

#include <cstdint>
#include <string>

namespace Tessarine::TessarineResource {

class ObjectLayer;

struct MorphTarget {
    explicit MorphTarget(const std::string& name);
    MorphTarget(const MorphTarget&) = delete;
    MorphTarget& operator=(const MorphTarget&) = delete;

    std::string m_name;
    std::string m_weightName; // the envelope's name: it points into this text
    Scenegraph::Envelope m_weight;
};

class MorphNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = 223;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    MorphNode();
    ~MorphNode() override;
    MorphNode(const MorphNode&) = delete;
    MorphNode& operator=(const MorphNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // The Node's, then the targets' (SyncMorphTargets with the parent).
    void Initialise(Scenegraph::BaseNode* parent) override;
    // The Node's envelopes, then every target's weight in target order;
    // kept by hand: the targets are found when the object loads.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // The destination gets the targets it lacks; their weights read this
    // node's tracks.
    void CopyTo(Scenegraph::BaseNode* destination) override;

    // Adds a target unless one of exactly that name exists.
    void AddMorphTarget(const char* name);
    // The weight of the target of exactly that name, or null.
    Scenegraph::Envelope* FindMorphEnvelope(const char* name);
    // Rebuilds the targets from the morphs of the layer the parent shows
    // (none when the parent shows none), unless that layer is the one the
    // targets were built from.
    void SyncMorphTargets(Scenegraph::BaseNode* parent);

    int32_t GetNumTargets() const { return m_targets.GetCount(); }
    MorphTarget* GetTarget(int32_t i) const { return m_targets[i]; }
    const ObjectLayer* GetTargetLayer() const { return m_targetLayer; }

protected:
    // The layer the parent shows when it is an object node; the render
    // side knows object nodes, this level does not.
    virtual ObjectLayer* GetParentLayer(Scenegraph::BaseNode* parent);

private:
    MorphTarget* FindTarget(const std::string& name) const;

    DynamicArray<MorphTarget*> m_targets; // owned
    const ObjectLayer* m_targetLayer = nullptr;
};

} // namespace Tessarine::TessarineResource
