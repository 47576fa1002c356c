/*
 * Declares the settings, inputs and scene-graph descriptions of the structural video filters. A
 * node class keeps its settings as members; a constexpr table pairs the envelopes among them with
 * a name and a default written as text, and a ParametersOf overload leads from the class to that
 * table. The NodeType structs add an identity and attribute rows: envelope rows refer back to the
 * table, integer rows spell out their own name and default. Image work enters through
 * ProcessImage, and the two fills share a base that finds or builds the edge image bounding them.
 */
#pragma once
// Video nodes that work on the structure of the chain's image: edge
// detection in three strengths, an edge-density map, band-pass detail,
// fills bounded by edges (flood fill and ray-cast fill), lighting of the
// image as a height field from a scene light, and normal maps. They hold
// no state between frames: every intermediate goes back to the cache
// within ProcessImage.

#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
// Appears in this header only as the pointer type GetEdgeImage uses, so a declaration is enough
// and the full texture class need not be included.
class Texture;
}

namespace Tessarine::Fwd {

// Modes: 0 simple (central differences "Width" apart), 1 Sobel, 2 Canny
// (Sobel gradients with the non-maximal edges suppressed).
// Its own envelopes only, as this filter has always listed them: the base's
// "Image Width" and "Image Height" are not among them.
class VideoEdgeDetectNode
    : public Scenegraph::WithParameters<VideoEdgeDetectNode, VideoProcessingBaseNode, Scenegraph::BaseNode> {
public:
    VideoEdgeDetectNode();
    // outColour is a reference to a pointer, so the node can hand back a target of its own
    // choosing; inColour is passed by value and the caller's pointer cannot be changed through it.
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    Scenegraph::Envelope m_threshold;
    Scenegraph::Envelope m_scale;
    // Plain integers rather than envelopes, so the parameter table does not list them. The 1 and 0
    // repeat the "1" and "0" in kRows: change both places together, or a node constructed in code
    // and one set up from its rows start out differently.
    int32_t m_width = 1;
    int32_t m_mode = 0;
};

// Comes after the class because a pointer to a member can only be formed once the member is
// declared. Being inline, the table is one object for the whole program, so the reference returned
// by ParametersOf means the same array in every translation unit.
inline constexpr Scenegraph::Parameter<VideoEdgeDetectNode> kVideoEdgeDetectNodeParameters[] = {
        {&VideoEdgeDetectNode::m_threshold, "Threshold", "0.05"},
        {&VideoEdgeDetectNode::m_scale, "Scale", "10.0"},
};
// The pointer has no name and is not read: its type alone picks the overload, so a null pointer of
// the class will do. Returning the array by reference keeps its length in the type, so a caller
// can loop over it without a separate count.
constexpr const auto& ParametersOf(const VideoEdgeDetectNode*) { return kVideoEdgeDetectNodeParameters; }

struct VideoEdgeDetectNodeType : Scenegraph::NodeTypeDeclaration<VideoEdgeDetectNode> {
    using N = VideoEdgeDetectNode;
    // These strings are independent of the C++ class name, so renaming the class does not change
    // them.
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"C2140676-4C11-4878-956B-E40E64CB82F4",
                                                            "Edge Detect",
                                                            "Video Edge Detect",
                                                            "Deprecated",
                                                            0xD5CA97,
                                                            "FwdVideoEdgeDetectNode"};
    // The numbers are the values m_mode takes, so they have to agree with the modes listed above
    // the class: picking "Canny" means 2.
    static constexpr Scenegraph::PropertyChoice kModes[] = {{0, "Simple"}, {1, "Sobel"}, {2, "Canny"}};
    // The envelope rows identify a table entry by its member pointer and carry no text of their
    // own, so their name and default are edited in the table. Mode and Width have no entry there
    // and state both here.
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row::Of("Attributes", kVideoEdgeDetectNodeParameters, &N::m_threshold),
            Row::Of("Attributes", kVideoEdgeDetectNodeParameters, &N::m_scale),
            Row{"Attributes", "Width", "1"}.Copies(&N::m_width),
    };
};

// Omits the third WithParameters argument, with which VideoEdgeDetectNode keeps the base's
// image-size envelopes out of its list.
class VideoCalculateEdgeDensityNode
    : public Scenegraph::WithParameters<VideoCalculateEdgeDensityNode, VideoProcessingBaseNode> {
public:
    VideoCalculateEdgeDensityNode();
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    Scenegraph::Envelope m_threshold;
    Scenegraph::Envelope m_scale;
    Scenegraph::Envelope m_areaScale;
};

// Threshold and Scale start at the same 0.05 and 10.0 as in the edge detector, but the entries are
// separate: a change to one table does not reach the other.
inline constexpr Scenegraph::Parameter<VideoCalculateEdgeDensityNode> kVideoCalculateEdgeDensityNodeParameters[] = {
        {&VideoCalculateEdgeDensityNode::m_threshold, "Threshold", "0.05"},
        {&VideoCalculateEdgeDensityNode::m_scale, "Scale", "10.0"},
        {&VideoCalculateEdgeDensityNode::m_areaScale, "Area Scale", "1.0"},
};
constexpr const auto& ParametersOf(const VideoCalculateEdgeDensityNode*)
{
    return kVideoCalculateEdgeDensityNodeParameters;
}

struct VideoCalculateEdgeDensityNodeType : Scenegraph::NodeTypeDeclaration<VideoCalculateEdgeDensityNode> {
    using N = VideoCalculateEdgeDensityNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"29A07F14-08F9-454B-8CF3-B5E64AB5DAA9",
                                                            "Calculate Edge Density",
                                                            "Video Calculate Edge Density",
                                                            "Video Processing::Image Processing",
                                                            0xD5CA97,
                                                            "FwdVideoCalculateEdgeDensityNode"};
    // Each setting of this node is an envelope, so all three rows come from the table and none
    // states a default here.
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVideoCalculateEdgeDensityNodeParameters, &N::m_threshold),
            Row::Of("Attributes", kVideoCalculateEdgeDensityNodeParameters, &N::m_scale),
            Row::Of("Attributes", kVideoCalculateEdgeDensityNodeParameters, &N::m_areaScale),
    };
};

// The difference between the last two of 2 x "Detail Blur Level" blurs.
// Its own envelopes only, as this filter has always listed them: the base's
// "Image Width" and "Image Height" are not among them.
class VideoExtractDetailNode
    : public Scenegraph::WithParameters<VideoExtractDetailNode, VideoProcessingBaseNode, Scenegraph::BaseNode> {
public:
    VideoExtractDetailNode();
    // At this limit the rule of two blurs per level would mean 20,000 blurs for one image.
    static constexpr int32_t kMaxLevels = 10000;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // Counts pairs of blurs, not single ones. Level 1 blurs twice and takes the difference of blur
    // 1 and blur 2; level 3 blurs six times and takes that of blurs 5 and 6. Zero would leave no
    // pair to compare.
    int32_t m_blurLevels = 1;
    Scenegraph::Envelope m_differenceScale;
};

inline constexpr Scenegraph::Parameter<VideoExtractDetailNode> kVideoExtractDetailNodeParameters[] = {
        {&VideoExtractDetailNode::m_differenceScale, "Difference Scale", "1"},
};
constexpr const auto& ParametersOf(const VideoExtractDetailNode*) { return kVideoExtractDetailNodeParameters; }

struct VideoExtractDetailNodeType : Scenegraph::NodeTypeDeclaration<VideoExtractDetailNode> {
    using N = VideoExtractDetailNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"BA9AF62D-E197-4EBB-A937-B1FD9D75DD41",
                                                            "Extract Detail",
                                                            "Video Extract Detail",
                                                            "Video Processing::Image Processing",
                                                            0xD5CA97,
                                                            "FwdVideoExtractDetailNode"};
    // The level is shown as "Detail Blur Level" although the member is called m_blurLevels; as an
    // integer it has its name and default here, not in the table.
    static constexpr Row kRows[] = {
            Row{"Attributes", "Detail Blur Level", "1"}.Copies(&N::m_blurLevels),
            Row::Of("Attributes", kVideoExtractDetailNodeParameters, &N::m_differenceScale),
    };
};

// What Flood Fill and Raycast Fill share: the "Edge Image" input (another
// video node's kept output) or, without one, edges built from the input.
class VideoEdgeFillBaseNode : public VideoProcessingBaseNode {
public:
    // This and GetNodeInputs are overridden once in the shared base. Neither fill overrides them
    // again, so both treat the edge input alike.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    Scenegraph::NodeInput m_edgeImage{"Edge Image", 1000};

protected:
    // The linked node's kept output, else edges of the input at the
    // threshold (scale 50, dilated once) in *built, which the caller gives
    // back after the fill.
    D3D11::Texture* GetEdgeImage(RenderContext* context, D3D11::Texture* input, float threshold,
                                 D3D11::RenderTarget** built);
};

// Builds on the edge-fill base instead of the plain video base, which is how it gets the "Edge
// Image" input and GetEdgeImage.
class VideoFloodFillNode : public Scenegraph::WithParameters<VideoFloodFillNode, VideoEdgeFillBaseNode> {
public:
    VideoFloodFillNode();
    static constexpr int32_t kMaxArea = 200;
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    // Matters while nothing is linked to "Edge Image": the threshold applies to edges built from
    // the input, whereas a linked node's output already holds its own.
    Scenegraph::Envelope m_edgeThreshold;
    // An integer, so walking the parameter table does not reach it; kMaxArea is the limit that
    // belongs to it.
    int32_t m_area = 20;
};

inline constexpr Scenegraph::Parameter<VideoFloodFillNode> kVideoFloodFillNodeParameters[] = {
        {&VideoFloodFillNode::m_edgeThreshold, "Edge Threshold", "0.05"},
};
constexpr const auto& ParametersOf(const VideoFloodFillNode*) { return kVideoFloodFillNodeParameters; }

// Offers no "Edge Threshold" setting, unlike the flood fill. GetEdgeImage takes the threshold as
// an argument for that reason: it belongs to the call, not to the shared base.
class VideoRaycastFillNode : public Scenegraph::WithParameters<VideoRaycastFillNode, VideoEdgeFillBaseNode> {
public:
    VideoRaycastFillNode();
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    Scenegraph::Envelope m_maxRayDistance;
    Scenegraph::Envelope m_interiorThreshold;
    Scenegraph::Envelope m_rayDensity;
};

inline constexpr Scenegraph::Parameter<VideoRaycastFillNode> kVideoRaycastFillNodeParameters[] = {
        {&VideoRaycastFillNode::m_maxRayDistance, "Max Ray Distance", "0.1"},
        {&VideoRaycastFillNode::m_interiorThreshold, "Is Interior Threshold", "0.5"},
        {&VideoRaycastFillNode::m_rayDensity, "Ray Density", "0.5"},
};
constexpr const auto& ParametersOf(const VideoRaycastFillNode*) { return kVideoRaycastFillNodeParameters; }

struct VideoRaycastFillNodeType : Scenegraph::NodeTypeDeclaration<VideoRaycastFillNode> {
    using N = VideoRaycastFillNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"4241A519-E210-45E6-AF71-32D5F10C39B7",
                                                            "Raycast Fill",
                                                            "Video Raycast Fill",
                                                            "Video Processing::Image Processing",
                                                            0xD5CA97,
                                                            "FwdVideoRaycastFillNode"};
    // "Edge Image" is no row, since it is a link to another node and is reported through
    // GetNodeInputs; rows cover values only.
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVideoRaycastFillNodeParameters, &N::m_maxRayDistance),
            Row::Of("Attributes", kVideoRaycastFillNodeParameters, &N::m_interiorThreshold),
            Row::Of("Attributes", kVideoRaycastFillNodeParameters, &N::m_rayDensity),
    };
};

// Lit from the light linked to "Light" (its world position and colour),
// else from the origin in white.
class VideoRaymarchLightingNode
    : public Scenegraph::WithParameters<VideoRaymarchLightingNode, VideoProcessingBaseNode> {
public:
    VideoRaymarchLightingNode();
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;
    // Reports "Light" among the node's links, which is why the light does not show up in kRows.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The light's position and colour (alpha 1).
    void GetLight(float position[3], float colour[4]) const;

    // With nothing linked, GetLight gives position 0, 0, 0 and colour 1, 1, 1, 1. Its array
    // parameters are plain pointers to the compiler, so the caller must provide room for three and
    // four floats itself.
    Scenegraph::NodeInput m_light{"Light", 1000};
    Scenegraph::Envelope m_maxRayDistance;
    Scenegraph::Envelope m_absorbtion;
    Scenegraph::Envelope m_depthScale;
    // One factor per colour channel beside the overall m_absorbtion. All three start at "1", so by
    // default the channels are not told apart.
    Scenegraph::Envelope m_absorbRed;
    Scenegraph::Envelope m_absorbGreen;
    Scenegraph::Envelope m_absorbBlue;
};

// The same envelope can go by two names: "Absorbtion Red" in this table is "Absorb Red" among the
// rows. A lookup by name has to use the one that belongs to the list it searches.
inline constexpr Scenegraph::Parameter<VideoRaymarchLightingNode> kVideoRaymarchLightingNodeParameters[] = {
        {&VideoRaymarchLightingNode::m_maxRayDistance, "Max Ray Distance", "0.1"},
        {&VideoRaymarchLightingNode::m_absorbtion, "Absorbtion", "0.5"},
        {&VideoRaymarchLightingNode::m_depthScale, "Luminance Depth Scale", "0.5"},
        {&VideoRaymarchLightingNode::m_absorbRed, "Absorbtion Red", "1"},
        {&VideoRaymarchLightingNode::m_absorbGreen, "Absorbtion Green", "1"},
        {&VideoRaymarchLightingNode::m_absorbBlue, "Absorbtion Blue", "1"},
};
constexpr const auto& ParametersOf(const VideoRaymarchLightingNode*) { return kVideoRaymarchLightingNodeParameters; }

struct VideoRaymarchLightingNodeType : Scenegraph::NodeTypeDeclaration<VideoRaymarchLightingNode> {
    using N = VideoRaymarchLightingNode;
    // The strings say "Raycast" where the class says "Raymarch"; both refer to this node, so look
    // for either when tracing it.
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"2278D83B-40FD-43BE-8298-32D24A6A1B9C",
                                                            "Raycast Lighting",
                                                            "Video Raycast Lighting",
                                                            "Video Processing::Image Processing",
                                                            0xD5CA97,
                                                            "FwdVideoRaycastLightingNode"};
    // Named replaces the table's name for the row alone. The entry is still found by its member
    // pointer, so the envelope and the table stay as they are.
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVideoRaymarchLightingNodeParameters, &N::m_maxRayDistance),
            Row::Of("Attributes", kVideoRaymarchLightingNodeParameters, &N::m_absorbtion).Named("Absorb"),
            Row::Of("Attributes", kVideoRaymarchLightingNodeParameters, &N::m_depthScale),
            Row::Of("Attributes", kVideoRaymarchLightingNodeParameters, &N::m_absorbRed).Named("Absorb Red"),
            Row::Of("Attributes", kVideoRaymarchLightingNodeParameters, &N::m_absorbGreen).Named("Absorb Green"),
            Row::Of("Attributes", kVideoRaymarchLightingNodeParameters, &N::m_absorbBlue).Named("Absorb Blue"),
    };
};

// Its own envelopes only, as this filter has always listed them: the base's
// "Image Width" and "Image Height" are not among them.
class VideoGenerateNormalMapNode
    : public Scenegraph::WithParameters<VideoGenerateNormalMapNode, VideoProcessingBaseNode, Scenegraph::BaseNode> {
public:
    VideoGenerateNormalMapNode();
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    Scenegraph::Envelope m_depthScale;
};

// Called "Depth Scale" with 0.05 here, while the lighting node's member of the same name is listed
// as "Luminance Depth Scale" with 0.5; the two settings are unrelated.
inline constexpr Scenegraph::Parameter<VideoGenerateNormalMapNode> kVideoGenerateNormalMapNodeParameters[] = {
        {&VideoGenerateNormalMapNode::m_depthScale, "Depth Scale", "0.05"},
};
constexpr const auto& ParametersOf(const VideoGenerateNormalMapNode*) { return kVideoGenerateNormalMapNodeParameters; }

struct VideoGenerateNormalMapNodeType : Scenegraph::NodeTypeDeclaration<VideoGenerateNormalMapNode> {
    using N = VideoGenerateNormalMapNode;
    // Both name strings are identical for this node, where the other nodes in this header put
    // "Video" before the second.
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"43876D76-01EB-4AC0-BCB8-23F8F3068541",
                                                            "Generate Normal Map",
                                                            "Generate Normal Map",
                                                            "Deprecated",
                                                            0xD5CA97,
                                                            "FwdVideoGenerateNormalMapNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVideoGenerateNormalMapNodeParameters, &N::m_depthScale),
    };
};

} // namespace Tessarine::Fwd
