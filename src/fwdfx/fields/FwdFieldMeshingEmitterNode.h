#pragma once
// "Procedural Emitter": the node type of the field procedural emitter
// (declared by its catalogue row and rows, MeshingTypeOf). "Distance To
// Alpha Scale" and "Blend Amount" drive its envelopes; the blend mode and
// the document's template effect are pushed, and the generated effect is
// kept in the document ("Internal"/"Baked Shader") so that a loaded project
// plays without compiling its tree.

#include "fwd/fields/FieldMeshingEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingBakedShader.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fwdfx/resources/ShaderResource.h"

#include <algorithm>
#include <cstdint>

namespace Tessarine::FwdFX {

struct FieldMeshingEmitterValues {
    FXBase::Resource* m_shader = nullptr;
    int32_t m_blendMode = 1;
};

// A class of its own: answers, events, change and update steps of its own.
class FwdFieldMeshingEmitterNode : public MeshingTypeOf<FwdFieldMeshingEmitterNode, FwdBaseNode,
                                                        Fwd::FieldMeshingEmitterNode, FieldMeshingEmitterValues> {
public:
    using N = Fwd::FieldMeshingEmitterNode;
    using V = FieldMeshingEmitterValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "7399F61A-54A1-4B0D-B1A2-22794F86D3DE";
    static constexpr PropertyChoice kBlendModes[] = {{0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row::Of("Attributes", Fwd::kFieldMeshingEmitterParameters, &N::m_distanceToAlpha)
                    .Named("Distance To Alpha Scale"),
            Row::Of("Attributes", Fwd::kFieldMeshingEmitterParameters, &N::m_blendAmount),
            Row{"Attributes", "Blend Mode", "1"}.Keeps(&V::m_blendMode).NumberedChoices(kBlendModes),
    };

    // The baked shader's property after the rows.
    FwdFieldMeshingEmitterNode() { m_bakedShader.AddProperty(); }

    void ApplyOwn(N& node) const
    {
        node.SetDocumentShader(ShaderResource::GetShaderOf(m_shader));
        node.m_blendMode = std::max(m_blendMode, 0);
    }
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // Keeps the generated effect in the document.
    void Update(FXBase::UpdateContext& context) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    void OnEvent(FXBase::Event& event) override;

    MeshingBakedShader& GetBakedShader() { return m_bakedShader; }

private:
    MeshingBakedShader m_bakedShader{*this};
};

} // namespace Tessarine::FwdFX
