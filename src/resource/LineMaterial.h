#pragma once
// The line-drawing settings of a drawing node: the colour, blend mode and
// switches of the edges it draws as lines, and the eleven animatable line
// values ("Lines Visible" first). Document node types push their "Lines"
// group into it; the node hands it to the object geometry state when it
// draws its edges.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace Tessarine::TessarineResource {

class LineMaterial {
public:
    static constexpr int32_t kNumEnvelopes = 11;

    // Bits of the line-kind mask.
    enum LineKind : int32_t {
        kSilhouette = 1, kNormalDifference = 2, kUnshared = 4, kOther = 8, kHideBackFaces = 64, kLockWidth = 128,
    };

    LineMaterial();
    LineMaterial(const LineMaterial&) = delete;
    LineMaterial& operator=(const LineMaterial&) = delete;

    // The eleven envelopes in listing order; returns 11.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out);
    // The envelope of that name, or null.
    Scenegraph::Envelope* FindEnvelope(const char* name);
    // The option word a setting names ("Thick Lines", "Blend Mode", "Use
    // Vertex Colours", "Line Kind Mask"), or null.
    int32_t* FindOption(const char* name);

    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_blendMode = 1;
    int32_t m_expanded = 0; // "Thick Lines": drawn as quads of the thick width
    int32_t m_lineKindMask = kSilhouette | kUnshared | kOther;
    int32_t m_useVertexColours = 0;

    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_alpha;
    Scenegraph::Envelope m_thickWidth;
    Scenegraph::Envelope m_normalDifferenceAngle;
    Scenegraph::Envelope m_normalFadeSharpness;
    Scenegraph::Envelope m_depthBias;
    Scenegraph::Envelope m_silhouetteFadeSharpness;
    Scenegraph::Envelope m_unsharedWeight;
    Scenegraph::Envelope m_otherWeight;
    Scenegraph::Envelope m_silhouetteWeight;
    Scenegraph::Envelope m_normalDifferenceWeight;
};

// In listing order, which is not the order of the members.
inline constexpr Scenegraph::Parameter<LineMaterial> kLineMaterialParameters[] = {
        {&LineMaterial::m_visible, "Lines Visible"},
        {&LineMaterial::m_alpha, "Lines Alpha", "1"},
        {&LineMaterial::m_thickWidth, "Thick Line Width"},
        {&LineMaterial::m_normalDifferenceAngle, "Line Normal Difference Angle"},
        {&LineMaterial::m_normalFadeSharpness, "Line Normal Fade Sharpness"},
        {&LineMaterial::m_depthBias, "Line Depth Bias"},
        {&LineMaterial::m_unsharedWeight, "Unshared Lines Weight", "1"},
        {&LineMaterial::m_silhouetteWeight, "Silhouette Lines Weight", "1"},
        {&LineMaterial::m_normalDifferenceWeight, "Normal Difference Lines Weight", "1"},
        {&LineMaterial::m_otherWeight, "Other Lines Weight", "1"},
        {&LineMaterial::m_silhouetteFadeSharpness, "Line Silhouette Fade Sharpness"},
};
static_assert(std::size(kLineMaterialParameters) == LineMaterial::kNumEnvelopes);

} // namespace Tessarine::TessarineResource
