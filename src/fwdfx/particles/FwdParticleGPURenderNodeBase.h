#pragma once
// What the particle renderer node types share. Each renderer node type
// ("Point Renderer", "Line Renderer", ...) is a ParticleRendererTypeOf
// (below): its catalogue row, its run-time renderer and its rows (see
// PropertyRows.h), the recurring ones from the row makers of the base:
//
//   class MyRenderNode : public ParticleRendererTypeOf<MyRenderNode, Fwd::MyRenderer> {
//       static constexpr const char* kClassId = "...";
//       static constexpr Row kRows[] = {
//               ShaderRow<Row>(),                    // recurring rows, in the
//               Row{kAttributes, "Line Width", "1"}.Drives(&R::m_lineWidth),
//               SortKeyRow<Row>(),                   // renderer's own order
//       };
//       MyRenderNode() { AddGroupAlias(...); }      // its own marks, if any
//   };
//
// and in ApplyProperties, for what the rows cannot copy:
//
//   FwdParticleGPURenderNodeBase::ApplyProperties(target);   // the rows
//   Fwd::MyRenderer& r = RendererTarget<Fwd::MyRenderer>(target, m_node);
//   ApplyRendererBase(r);                  // the active effect
//
// DescribeProperty answers for the curve and two-channel properties the
// type marks, then the rows answer through FwdBaseModifier.

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwd/particles/ParticleGPURenderNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::FXBase {
class Resource;
} // namespace Tessarine::FXBase

namespace Tessarine::Fwd {
class BaseShader;
class ParticleDepthSorter;
} // namespace Tessarine::Fwd

namespace Tessarine::FwdFX {

// The run-time class a property row drives.
template <class Row>
struct RowRuntime;
template <class Runtime, class Owner>
struct RowRuntime<FXBase::PropertyRow<Runtime, Owner>> {
    using Type = Runtime;
};

// The values of the recurring resource rows, kept beside the type's own
// (a renderer type's Owned derives from it).
struct ParticleRendererValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_depthSortShader = nullptr;
    FXBase::Resource* m_texture = nullptr;
};

class FwdParticleGPURenderNodeBase : public FwdBaseModifier {
public:
    static constexpr int32_t kNodeColour = 0x508AFF;
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";
    static constexpr const char* kImageTypes[] = {kImageResourceType, nullptr};
    // Names the types mark or read back besides their rows.
    static constexpr const char* kParticleScaleCoeffs = "Particle Scale Coeffs";
    static constexpr const char* kScreenSizeLimits = "Screen Size Limits";

    explicit FwdParticleGPURenderNodeBase(const char* displayName);
    ~FwdParticleGPURenderNodeBase() override;

    // Every renderer node type shows this colour in the graph, whatever
    // colour its catalogue row gives it when created.
    int32_t GetColour() const override { return kNodeColour; }
    // The marked curve and two-channel answers, "Colour" as a colour,
    // then FwdBaseModifier's (the rows).
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The embedded renderer.
    Fwd::ParticleGPURenderNode* GetRenderer() const { return m_renderer; }

    // The compiled effect of a shader resource, or null.
    static Fwd::BaseShader* ShaderOf(FXBase::Resource* resource);
    // The 2D texture of an image resource, or null.
    static D3D11::Texture* TextureOf(FXBase::Resource* resource);

protected:
    // The renderer this node embeds (also its scene node).
    void BindRenderer(Fwd::ParticleGPURenderNode* renderer);

    // The recurring rows of a renderer's table (Row: its PropertyRow type),
    // in "Attributes" unless a group is given.
    template <class Row>
    static constexpr Row ShaderRow(const char* group = kAttributes)
    {
        return Row{group, "Shader", "0"}.Keeps(&ParticleRendererValues::m_shader).Accepts(kShaderResourceTypes);
    }
    template <class Row>
    static constexpr Row DepthSortShaderRow()
    {
        return Row{kAttributes, "Depth Sort Shader", "0"}
                .Keeps(&ParticleRendererValues::m_depthSortShader)
                .Accepts(kShaderResourceTypes);
    }
    template <class Row>
    static constexpr Row TextureRow()
    {
        return Row{kAttributes, "Texture", "0"}.Keeps(&ParticleRendererValues::m_texture).Accepts(kImageTypes);
    }
    // The base renderer's envelopes, named by its table as the row's
    // renderer sees it.
    template <class Row>
    static constexpr Row LuminanceRandomnessRow(const char* group = kAttributes, const char* defaultText = "0")
    {
        using R = typename RowRuntime<Row>::Type;
        return Row::Of(group, Fwd::kParticleGPURenderNodeParametersOf<R>.m_rows, &R::m_luminanceRandomness)
                .Default(defaultText);
    }
    template <class Row>
    static constexpr Row SortKeyRow(const char* group = kAttributes)
    {
        using R = typename RowRuntime<Row>::Type;
        return Row::Of(group, Fwd::kParticleGPURenderNodeParametersOf<R>.m_rows, &R::m_sortKey);
    }
    // The particle alpha and depth bias, into the renderer's own members,
    // named by its table.
    template <class Row, class N, size_t K>
    static constexpr Row ParticleAlphaRow(const Scenegraph::Parameter<N> (&table)[K], Scenegraph::Envelope N::*envelope,
                                          const char* group = kAttributes)
    {
        return Row::Of(group, table, envelope).Default("1.0");
    }
    template <class Row, class N, size_t K>
    static constexpr Row DepthBiasRow(const Scenegraph::Parameter<N> (&table)[K], Scenegraph::Envelope N::*envelope,
                                      const char* group = kAttributes)
    {
        return Row::Of(group, table, envelope);
    }
    // The sort switch, into the renderer's own member.
    template <class Row, class Target>
    static constexpr Row SortParticlesRow(Target field, const char* group = kAttributes, const char* defaultText = "1")
    {
        return YesNo(Row{group, "Sort Particles", defaultText}.Copies(field));
    }
    // A yes/no row: "No"/"Yes" and the check box.
    template <class Row>
    static constexpr Row YesNo(const Row& row)
    {
        return row.Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX).NumberedChoices(kNoYesChoices);
    }

    // Curve-of-four-coefficients properties (kParticleScaleCoeffs).
    void MarkCoefficientCurve(const char* name);
    // A property with two channels named "Min" and "Max".
    void MarkMinMax(const char* name);

    // The given run-time node when it is a T of the type id's kind, else
    // the embedded one.
    template <class T> T& RendererTarget(FXBase::RuntimeNode* target, T& own, uint32_t typeId = T::kTypeId)
    {
        return FXBase::ApplyTargetOf<T>(target, own, typeId);
    }
    // The shader resource's effect as the renderer's active one (null
    // returns the renderer to its own effect at its next Render), and as
    // the sorter's (null: its shared default).
    static void SetActiveShader(Fwd::ParticleGPURenderNode& renderer, FXBase::Resource* shader);
    static void SetDepthSortShader(Fwd::ParticleDepthSorter& sorter, FXBase::Resource* shader);

private:
    Fwd::ParticleGPURenderNode* m_renderer = nullptr; // the derived type's member
    std::vector<const char*> m_coefficientCurves;
    std::vector<const char*> m_minMax;
};

// A renderer node type declared by its catalogue row and rows (see
// NodeTypeOf), its values kept in Owned (ParticleRendererValues, or a class
// of it holding the type's own kept values). The node takes the type's name.
template <class Self, class Runtime, class Owned = ParticleRendererValues>
class ParticleRendererTypeOf : public NodeTypeOf<Self, FwdParticleGPURenderNodeBase, Runtime, Owned> {
public:
    using Row = FXBase::PropertyRow<Runtime, Owned>;
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    ParticleRendererTypeOf() { this->BindRenderer(&this->m_node); }

protected:
    // The active effect (the shader row's or the renderer's own, null).
    void ApplyRendererBase(Fwd::ParticleGPURenderNode& renderer) { this->SetActiveShader(renderer, this->m_shader); }
    // The depth sort shader into the sorter (null: its shared default).
    void ApplyDepthSortShader(Fwd::ParticleDepthSorter& sorter) const
    {
        this->SetDepthSortShader(sorter, this->m_depthSortShader);
    }
    // The texture row's texture, or null (the renderer's default).
    D3D11::Texture* GetTextureValue() const { return this->TextureOf(this->m_texture); }
};

} // namespace Tessarine::FwdFX
