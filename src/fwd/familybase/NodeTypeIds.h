#pragma once
// The type numbers the render core and the families use to accept links of,
// or test for, node kinds the families define. Each kind's class defines its
// own from the line here or checks it equals it beside the class. A kind
// test passes a node whose type id is a multiple of the number (IsKindOf).

#include <cstdint>

namespace Tessarine::Fwd {

// The image kinds (layers, shading, images, video processing, generators,
// fields): the kinds an image input accepts and the colour ramp a generator
// reads. The video-processing node base is the core's own.
inline constexpr uint32_t kColourRampPrime = 2027;        // shading: ColourRampNode
inline constexpr uint32_t kColourTextureRampPrime = 1811; // shading: ColourTextureRampNode
inline constexpr uint32_t kImagePlanePrime = 509;         // images: ImagePlaneNode
inline constexpr uint32_t kImage2DPrime = 1747;           // images: Image2DNode
inline constexpr uint32_t kRenderToTexturePrime = 1483;   // layers: RenderToTextureNode
inline constexpr uint32_t kFieldPrime = 1489;             // fields: FieldNode
inline constexpr uint32_t kGeneratorPrime = 1823;         // generators: BaseGeneratorNode

} // namespace Tessarine::Fwd
