#pragma once
// "Morph Controller": blends the morph targets of the object it hangs below.
// One weight property ("<morph> : Weight", group "Attributes") per target
// of the run-time node drives that target's weight envelope. Before the
// object's morphs are known (right after loading) the weight properties
// come from "Morph Names" (each name followed by ";"), so that saved
// weights find their properties; once the run-time node has targets the
// properties follow them and "Morph Names" is rewritten. "Shader" names a
// custom effect for the morph passes.

#include "fwd/deformers/MorphNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Property;
class Resource;
}

namespace Tessarine::FwdFX {

// Its properties are not rows: the weight properties follow the run-time node's morph targets, made and removed while it plays.
// A document-side class: answers of its own (DescribeProperty), an update step of its own, values it keeps itself, an apply step of its own.
class FwdMorphNode : public NodeTypeOf<FwdMorphNode, FwdBaseModifier, Fwd::MorphNode> {
public:
    static constexpr const char* kClassId = "9A256B10-B4EE-4d78-A5E1-DCE770D6BBAC";

    // "Shader", "Morph Names" and the weights "Morph Names" lists.
    FwdMorphNode();

    void Update(FXBase::UpdateContext& context) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // The base's, then the run-time node's morph effect: the compiled
    // effect of "Shader", or none (the object's own effect morphs).
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // "Shader" takes shader resources.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::MorphNode& GetMorphNode() { return m_node; }
    // The morph names of the weight properties, in order.
    std::vector<std::string> GetWeightNames() const;
    const std::string& GetMorphNames() const { return m_morphNames; }

    void RebuildWeightProperties();

private:
    struct WeightRecord {
        std::string m_name;
        float m_value = 0.0f;
        FXBase::Property* m_property = nullptr;
    };
    WeightRecord* AddRecord(const std::string& name);

    FXBase::Resource* m_shader = nullptr;
    std::string m_morphNames;
    std::vector<std::unique_ptr<WeightRecord>> m_records;
    // Records whose properties were removed: their values stay addressable.
    std::vector<std::unique_ptr<WeightRecord>> m_retired;
};

} // namespace Tessarine::FwdFX
