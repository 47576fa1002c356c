/*
 * Declares three depth nodes, each built from the same parts: a class with its inputs and values,
 * a constexpr table that ties a name and, where given, a default text to each Envelope member, a
 * ParametersOf overload that leads from the class to its table, and a type struct with the
 * identity and property rows. The rows for the envelopes are made from the same table, so names
 * are written once. The integer switches are not in the tables; their rows in kMoreRows name the
 * member they copy to. A new value therefore needs its member, its table entry or row, and its use
 * in the processing methods.
 */
#pragma once
// Video nodes that combine the chain's colour image with a depth image: a
// colour key limited by depth, a luminance image made from depth, and a
// mask of the pixels lying on a surface of a given orientation. The depth
// comes from the video node linked to "Depth Source" (its second output,
// else its output) or, without a link, from the chain's second image; the
// surface mask reads only the chain's second image (depth as floats).

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

// Keys the colour image with the help of depth and can also hand on a keyed depth image as its
// second output. This is the one node here that overrides Render, because three image inputs have
// to be resolved first.
class VideoKinectColourKeyNode : public Scenegraph::WithParameters<VideoKinectColourKeyNode, VideoProcessingBaseNode> {
public:
    VideoKinectColourKeyNode();
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetImageInputs(Scenegraph::NodeList& out) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Fills both outputs. The depth is the linked node's when it has one, else the chain's second
    // image.
    void ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*& outSecond,
                       D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond) override;
    // The colour-only entry: the depth is read from the link alone and the keyed depth is dropped.
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    ImageNodeInput m_depthSource{"Depth Source", 1};
    // Listed and resolved; its image is not used.
    ImageNodeInput m_depthEdges{"Depth Edges", 1};
    // Supplies the edge texture handed to the key pass; it is read from the first link.
    ImageNodeInput m_colourEdges{"Colour Edges", 1};
    Scenegraph::Envelope m_falloff; // kept; the key does not read it
    // Near and far plane are read anew for each key, so changes over time take effect without
    // further steps.
    Scenegraph::Envelope m_nearPlane;
    Scenegraph::Envelope m_farPlane;
    // Handed to the key pass as the integer it is, while m_clampDepth is reduced to zero or
    // non-zero first.
    int32_t m_maskOnly = 0;
    int32_t m_clampDepth = 0;

private:
    // Runs the key pass for both entry points. The caller owns the decision about outDepth:
    // ProcessImages passes it on, ProcessImage returns it.
    D3D11::RenderTarget* Key(RenderContext* context, D3D11::RenderTarget*& outDepth, D3D11::Texture* colour,
                             D3D11::Texture* depth);
};

// The near plane has no default text here, while the far plane starts at 1 and the falloff at 10.
// kVideoDepthKeyRows looks its rows up in this table by member, so the three members have to stay
// listed.
inline constexpr Scenegraph::Parameter<VideoKinectColourKeyNode> kVideoKinectColourKeyNodeParameters[] = {
        {&VideoKinectColourKeyNode::m_nearPlane, "Near Plane"},
        {&VideoKinectColourKeyNode::m_farPlane, "Far Plane", "1"},
        {&VideoKinectColourKeyNode::m_falloff, "Falloff", "10"},
};
// The overload is chosen by the pointer's type alone; the pointer is never read, so a null one
// will do.
constexpr const auto& ParametersOf(const VideoKinectColourKeyNode*) { return kVideoKinectColourKeyNodeParameters; }

// Turns depth into a luminance image with the vision pass. Unlike the colour key it writes no
// second output, and it uses the chain's second image only when nothing is linked to its depth
// input.
class VideoKinectLuminanceDepthNode
    : public Scenegraph::WithParameters<VideoKinectLuminanceDepthNode, VideoProcessingBaseNode> {
public:
    VideoKinectLuminanceDepthNode();
    int32_t GetImageInputs(Scenegraph::NodeList& out) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*& outSecond,
                       D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond) override;
    // Forwards to ProcessImages with a null second image, so both entries share one code path.
    void ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget* inColour) override;

    ImageNodeInput m_depthSource{"Depth Source", 1};
    // Unlike the colour key's falloff, this one is passed to the drawing.
    Scenegraph::Envelope m_falloff;
    Scenegraph::Envelope m_nearPlane;
    Scenegraph::Envelope m_farPlane;
    // Any non-zero value inverts.
    int32_t m_invert = 0;
};

inline constexpr Scenegraph::Parameter<VideoKinectLuminanceDepthNode> kVideoKinectLuminanceDepthNodeParameters[] = {
        {&VideoKinectLuminanceDepthNode::m_nearPlane, "Near Plane"},
        {&VideoKinectLuminanceDepthNode::m_farPlane, "Far Plane", "1"},
        {&VideoKinectLuminanceDepthNode::m_falloff, "Falloff", "10"},
};
constexpr const auto& ParametersOf(const VideoKinectLuminanceDepthNode*)
{
    return kVideoKinectLuminanceDepthNodeParameters;
}

// The depth range and falloff rows of the depth-assisted keys, over the
// key's table.
template <class N, const auto& kTable>
inline constexpr Scenegraph::PropertyRow<N> kVideoDepthKeyRows[3] = {
        Scenegraph::PropertyRow<N>::Of("Attributes", kTable, &N::m_nearPlane),
        Scenegraph::PropertyRow<N>::Of("Attributes", kTable, &N::m_farPlane),
        Scenegraph::PropertyRow<N>::Of("Attributes", kTable, &N::m_falloff),
};

// kRows refers to the three shared range rows, and kMoreRows adds the two check boxes that only
// this node has.
struct VideoKinectColourKeyNodeType : Scenegraph::NodeTypeDeclaration<VideoKinectColourKeyNode> {
    using N = VideoKinectColourKeyNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"BD1B6E28-7085-4E76-A9CE-33104B66FCB4",
                                                            "Kinect Colour Key",
                                                            "Video Kinect Colour Key",
                                                            "Video Processing::Depth Processing",
                                                            0xD5CA97,
                                                            "FwdVideoKinectColourKeyNode"};
    static constexpr int32_t kCheckBox = Scenegraph::PropertyWidgets::WIDGET_CHECKBOX;
    static constexpr const auto& kRows = kVideoDepthKeyRows<N, kVideoKinectColourKeyNodeParameters>;
    // Both switches are off by default. They have no entry in the parameter table, so their names
    // and defaults stand here.
    static constexpr Row kMoreRows[] = {
            Row{"Attributes", "Output Mask Only", "0"}.Copies(&N::m_maskOnly).Widget(kCheckBox),
            Row{"Attributes", "Clamp Depth Channel", "0"}.Copies(&N::m_clampDepth).Widget(kCheckBox),
    };
};

struct VideoKinectLuminanceDepthNodeType : Scenegraph::NodeTypeDeclaration<VideoKinectLuminanceDepthNode> {
    using N = VideoKinectLuminanceDepthNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"DC960FE7-8ECE-4B57-B481-929E59736F90",
                                                            "Luminance From Depth",
                                                            "Video Luminance From Depth",
                                                            "Video Processing::Depth Processing",
                                                            0xD5CA97,
                                                            "FwdVideoKinectLuminanceDepthNode"};
    // The same row template as for the colour key, instantiated over this node's own table; it
    // works for any class with near plane, far plane and falloff members of these names.
    static constexpr const auto& kRows = kVideoDepthKeyRows<N, kVideoKinectLuminanceDepthNodeParameters>;
    static constexpr Row kMoreRows[] = {
            Row{"Attributes", "Invert", "0"}.Copies(&N::m_invert).Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

// Masks the colour image by surface direction within a box. Its depth has no input of its own:
// without a second image in the chain ProcessImages leaves the output alone.
class VideoKinectSurfaceMaskNode
    : public Scenegraph::WithParameters<VideoKinectSurfaceMaskNode, VideoProcessingBaseNode> {
public:
    // "Falloff" below this is used as this.
    static constexpr float kMinFalloff = 0.01f;

    VideoKinectSurfaceMaskNode();
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ProcessImages(RenderContext* context, D3D11::RenderTarget*& outColour, D3D11::RenderTarget*& outSecond,
                       D3D11::RenderTarget* inColour, D3D11::RenderTarget* inSecond) override;
    // Does nothing because the mask cannot be made without depth, and this entry brings only
    // colour. The caller's outColour stays as it was.
    void ProcessImage(RenderContext*, D3D11::RenderTarget*&, D3D11::RenderTarget*) override {}

    // The unit vector (0, 0, 1) turned about X by the pitch and then about
    // Y by the heading (degrees).
    static void SurfaceDirection(float headingDegrees, float pitchDegrees, float out[3]);

    // Any kind of node can be linked, as only its world matrix is read. It is a plain node input
    // and not an image input, so the class has no GetImageInputs override.
    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    // Heading and pitch are in degrees and are turned into a direction vector on each run.
    Scenegraph::Envelope m_surfaceHeading;
    Scenegraph::Envelope m_surfacePitch;
    // Larger values give the pass a smaller factor, since it receives one divided by this.
    Scenegraph::Envelope m_falloff;
};

inline constexpr Scenegraph::Parameter<VideoKinectSurfaceMaskNode> kVideoKinectSurfaceMaskNodeParameters[] = {
        {&VideoKinectSurfaceMaskNode::m_surfaceHeading, "Surface Heading"},
        {&VideoKinectSurfaceMaskNode::m_surfacePitch, "Surface Pitch"},
        {&VideoKinectSurfaceMaskNode::m_falloff, "Falloff", "1"},
};
constexpr const auto& ParametersOf(const VideoKinectSurfaceMaskNode*) { return kVideoKinectSurfaceMaskNodeParameters; }

struct VideoKinectSurfaceMaskNodeType : Scenegraph::NodeTypeDeclaration<VideoKinectSurfaceMaskNode> {
    using N = VideoKinectSurfaceMaskNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"E5284F31-0DA2-4153-AE29-7CD7199A43AB",
                                                            "Kinect Surface Mask",
                                                            "Video Kinect Surface Mask",
                                                            "Video Processing::Depth Processing",
                                                            0xD5CA97,
                                                            "FwdVideoKinectSurfaceMaskNode"};
    static constexpr const char* kTypeName = "Kinect Surface Mask";
    // The pitch and falloff rows set default texts of their own, "1" and "10", where the table has
    // none and "1". Whoever changes a default has to look at both places.
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kVideoKinectSurfaceMaskNodeParameters, &N::m_surfaceHeading),
            Row::Of("Attributes", kVideoKinectSurfaceMaskNodeParameters, &N::m_surfacePitch).Default("1"),
            Row::Of("Attributes", kVideoKinectSurfaceMaskNodeParameters, &N::m_falloff).Default("10"),
    };
};

// The depth texture of the video node linked to the input: its second
// output, else its output; null without a link to a video node.
D3D11::Texture* LinkedDepthTexture(const ImageNodeInput& input, const RenderContext* context);

} // namespace Tessarine::Fwd
