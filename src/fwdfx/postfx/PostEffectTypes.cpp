// The node-type classes of this folder's family: the post-effect node types.
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/postfx/FwdBokehDepthOfField.h"
#include "fwdfx/postfx/FwdCaptureFrameProcessNode.h"
#include "fwdfx/postfx/FwdColourCorrectionPostProcess.h"
#include "fwdfx/postfx/FwdColourProcessingPostProcessNodes.h"
#include "fwdfx/postfx/FwdCustomShaderPostFXNode.h"
#include "fwdfx/postfx/FwdDXTCompressionPostProcess.h"
#include "fwdfx/postfx/FwdDepthOfField.h"
#include "fwdfx/postfx/FwdDisplacementWarps.h"
#include "fwdfx/postfx/FwdDistortion.h"
#include "fwdfx/postfx/FwdEdgeDetectPostProcessNode.h"
#include "fwdfx/postfx/FwdFFTBlur.h"
#include "fwdfx/postfx/FwdFXAANode.h"
#include "fwdfx/postfx/FwdFilmGradingPostProcess.h"
#include "fwdfx/postfx/FwdFogScatteringPostProcess.h"
#include "fwdfx/postfx/FwdGlitchPostProcessNodes.h"
#include "fwdfx/postfx/FwdGradient2DNode.h"
#include "fwdfx/postfx/FwdInvertPostProcess.h"
#include "fwdfx/postfx/FwdNoisePostProcess.h"
#include "fwdfx/postfx/FwdStreakHatchPostProcessNodes.h"
#include "fwdfx/postfx/FwdGradientPatchNode.h"
#include "fwdfx/postfx/FwdLightScatteringBeamNode.h"
#include "fwdfx/postfx/FwdObjectMotionBlur.h"
#include "fwdfx/postfx/FwdOutlinePostProcess.h"
#include "fwdfx/postfx/FwdOutputGBufferPostProcess.h"
#include "fwdfx/postfx/FwdQDTCompressionPostProcess.h"
#include "fwdfx/postfx/FwdRGBDistortion.h"
#include "fwdfx/postfx/FwdTiltShift.h"
#include "fwdfx/postfx/FwdUVAnimationProcessNodes.h"
#include "fwdfx/postfx/FwdVideoExporterPostProcess.h"
#include "fwdfx/postfx/FwdVoronoi2DNode.h"
#include "fwdfx/postfx/FwdVoronoiPostProcess.h"
#include "fwdfx/postfx/FwdVisionFilterPostProcessNodes.h"
#include "fwdfx/postfx/FwdMaskingPostProcessNodes.h"
#include "fwdfx/postfx/FwdFrameHistoryPostProcessNodes.h"
#include "fwdfx/postfx/FwdMirrorPostProcess.h"
#include "fwdfx/postfx/FwdRandomiseTilesPostProcess.h"
#include "fwdfx/postfx/FwdTransformPostProcessNode.h"
#include "fwdfx/postfx/FwdBumpMapImageWarpNode.h"
#include "fwdfx/postfx/FwdStretchPostProcessNode.h"
#include "fwdfx/postfx/FwdSimulatedWarpNodes.h"
#include "fwdfx/postfx/FwdControlPointWarpNodes.h"
#include "fwdfx/postfx/FwdTwirlWarpNode.h"
#include "fwdfx/postfx/FwdBlurPostProcessNodes.h"
#include "fwdfx/postfx/FwdStylisePostProcessNodes.h"
#include "fwdfx/postfx/FwdGridPostProcessNode.h"
#include "fwdfx/postfx/FwdGradient3DNode.h"
#include "fwdfx/postfx/FwdImageBlitPostProcess.h"
#include "fwdfx/postfx/FwdDeferredDecalPostProcessNode.h"
#include "fwdfx/postfx/FwdRaytraceTestNodes.h"
#include "fwdfx/postfx/FwdGlassShadingNode.h"
#include "fwdfx/postfx/FwdFinalGatheringNode.h"
#include "fwdfx/postfx/FwdEnvironmentMapNodes.h"
#include "fwdfx/postfx/FwdScreenSpaceReflectionNode.h"
#include "fwdfx/postfx/FwdAmbientOcclusionNodes.h"

namespace Tessarine::FwdFX {

// Gives the caller the table of post-effect node classes, each entry tying a class to the means of
// creating it. An entry takes one of two forms: DeclaredClass<T>() for types such as
// FwdVoronoiPostProcess, which is an alias of DeclaredNodeType, or a written name beside
// &CreateNodeOf<T>. A new type needs its header included above and an entry in the table; the
// include alone does not list it. The headers must give the full class and not just a forward
// declaration, because CreateNodeOf<T> has to be able to construct it.
BuiltClassList RegisterPostEffectTypes()
{
    // In the written form the text repeats the class name exactly, as in "FwdTiltShift" beside
    // CreateNodeOf<FwdTiltShift>. The compiler does not compare the two, so a renamed class must
    // have its text considered separately, and a copied line must have both halves changed. The
    // ampersand only takes a function's address: filling in such an entry creates no node. The
    // array is static, so it is set up once, on the first call, and it outlives the call, which
    // matters to a list that refers to the entries instead of copying them.
    static const BuiltClass kClasses[] = {
        DeclaredClass<FwdInvertPostProcess>(),
        DeclaredClass<FwdFXAANode>(),
        {"FwdFogScatteringPostProcess", &CreateNodeOf<FwdFogScatteringPostProcess>},
        {"FwdFFTBlur", &CreateNodeOf<FwdFFTBlur>},
        {"FwdObjectMotionBlur", &CreateNodeOf<FwdObjectMotionBlur>},
        {"FwdVoronoi2DNode", &CreateNodeOf<FwdVoronoi2DNode>},
        {"FwdColourCorrectionPostProcess", &CreateNodeOf<FwdColourCorrectionPostProcess>},
        DeclaredClass<FwdFilmGradingPostProcess>(),
        {"FwdNoisePostProcess", &CreateNodeOf<FwdNoisePostProcess>},
        DeclaredClass<FwdRGBDistortion>(),
        DeclaredClass<FwdDistortion>(),
        {"FwdOutlinePostProcess", &CreateNodeOf<FwdOutlinePostProcess>},
        {"FwdGradient2DNode", &CreateNodeOf<FwdGradient2DNode>},
        {"FwdTiltShift", &CreateNodeOf<FwdTiltShift>},
        {"FwdDepthOfField", &CreateNodeOf<FwdDepthOfField>},
        {"FwdBokehDepthOfField", &CreateNodeOf<FwdBokehDepthOfField>},
        DeclaredClass<FwdBitCrushPostProcessNode>(),
        DeclaredClass<FwdDilatePostProcessNode>(),
        DeclaredClass<FwdErodePostProcessNode>(),
        DeclaredClass<FwdMedianFilterPostProcessNode>(),
        DeclaredClass<FwdCropPostProcessNode>(),
        {"FwdGenerateNormalMapPostProcessNode", &CreateNodeOf<FwdGenerateNormalMapPostProcessNode>},
        {"FwdEdgeDetectPostProcessNode", &CreateNodeOf<FwdEdgeDetectPostProcessNode>},
        DeclaredClass<FwdOutputGBufferPostProcess>(),
        {"FwdCustomShaderPostFXNode", &CreateNodeOf<FwdCustomShaderPostFXNode>},
        DeclaredClass<FwdDXTCompressionPostProcess>(),
        DeclaredClass<FwdQDTCompressionPostProcess>(),
        {"FwdCaptureFrameProcessNode", &CreateNodeOf<FwdCaptureFrameProcessNode>},
        {"FwdVideoExporterPostProcess", &CreateNodeOf<FwdVideoExporterPostProcess>},
        {"FwdCompressUVAnimationProcessNode", &CreateNodeOf<FwdCompressUVAnimationProcessNode>},
        {"FwdDecompressUVAnimationProcessNode", &CreateNodeOf<FwdDecompressUVAnimationProcessNode>},
        {"FwdColourKeyPostProcessNode", &CreateNodeOf<FwdColourKeyPostProcessNode>},
        {"FwdKeyColourMaskPostProcessNode", &CreateNodeOf<FwdKeyColourMaskPostProcessNode>},
        {"FwdAutoKeyColourMaskPostProcessNode", &CreateNodeOf<FwdAutoKeyColourMaskPostProcessNode>},
        DeclaredClass<FwdThresholdPostProcessNode>(),
        DeclaredClass<FwdRangeRemapPostProcessNode>(),
        {"FwdSwizzlePostProcessNode", &CreateNodeOf<FwdSwizzlePostProcessNode>},
        DeclaredClass<FwdHistogramNormalisePostProcessNode>(),
        DeclaredClass<FwdFrameDifferencePostProcessNode>(),
        DeclaredClass<FwdFrameBufferPostProcessNode>(),
        {"FwdFrameDelayPostProcessNode", &CreateNodeOf<FwdFrameDelayPostProcessNode>},
        {"FwdFrameLoopPostProcessNode", &CreateNodeOf<FwdFrameLoopPostProcessNode>},
        {"FwdMirrorPostProcess", &CreateNodeOf<FwdMirrorPostProcess>},
        DeclaredClass<FwdTransformPostProcessNode>(),
        {"FwdRandomiseTilesPostProcess", &CreateNodeOf<FwdRandomiseTilesPostProcess>},
        DeclaredClass<FwdBumpMapImageWarpNode>(),
        DeclaredClass<FwdStretchPostProcessNode>(),
        {"FwdWaterRippleImageWarpNode", &CreateNodeOf<FwdWaterRippleImageWarpNode>},
        {"FwdFieldPositionImageWarpNode", &CreateNodeOf<FwdFieldPositionImageWarpNode>},
        {"FwdBezierImageWarpNode", &CreateNodeOf<FwdBezierImageWarpNode>},
        {"FwdFourPointImageWarpNode", &CreateNodeOf<FwdFourPointImageWarpNode>},
        DeclaredClass<FwdTwirlWarpNode>(),
        DeclaredClass<FwdLocalContrastPostProcess>(),
        {"FwdColourGradingPostProcess", &CreateNodeOf<FwdColourGradingPostProcess>},
        {"FwdColourLUTPostProcess", &CreateNodeOf<FwdColourLUTPostProcess>},
        DeclaredClass<FwdTintPostProcess>(),
        DeclaredClass<FwdToneMapPostProcess>(),
        {"FwdStrobePostProcess", &CreateNodeOf<FwdStrobePostProcess>},
        {"FwdRecolourPostProcessNode", &CreateNodeOf<FwdRecolourPostProcessNode>},
        DeclaredClass<FwdCombineColourGradesPostProcess>(),
        DeclaredClass<FwdGlowPostProcess>(),
        DeclaredClass<FwdDirectionalBlurPostProcess>(),
        {"FwdBlurPostProcessNode", &CreateNodeOf<FwdBlurPostProcessNode>},
        {"FwdSegmentedSmoothPostProcessingNode", &CreateNodeOf<FwdSegmentedSmoothPostProcessingNode>},
        DeclaredClass<FwdVHSBlurPostProcess>(),
        DeclaredClass<FwdRadialBlurPostProcess>(),
        DeclaredClass<FwdFeedbackBlur>(),
        DeclaredClass<FwdFrameFeedback>(),
        DeclaredClass<FwdTemporalAntialiasPostProcess>(),
        DeclaredClass<FwdScreenWarpPostProcess>(),
        DeclaredClass<FwdFieldWarpPostProcess>(),
        DeclaredClass<FwdCurlNoiseImageWarpNode>(),
        DeclaredClass<FwdTurbulenceImageWarpNode>(),
        DeclaredClass<FwdSineImageWarpNode>(),
        DeclaredClass<FwdRippleImageWarpNode>(),
        DeclaredClass<FwdStreaksPostProcess>(),
        {"FwdCrossHatchPostProcess", &CreateNodeOf<FwdCrossHatchPostProcess>},
        {"FwdHalftonePostProcess", &CreateNodeOf<FwdHalftonePostProcess>},
        {"FwdGradientBezierNode", &CreateNodeOf<FwdGradientBezierNode>},
        DeclaredClass<FwdDitherPostProcess>(),
        DeclaredClass<FwdVHSScanlinePostProcess>(),
        DeclaredClass<FwdSharpenPostProcess>(),
        {"FwdDotMatrixPostProcess", &CreateNodeOf<FwdDotMatrixPostProcess>},
        {"FwdPixellatePostProcess", &CreateNodeOf<FwdPixellatePostProcess>},
        DeclaredClass<FwdDataMoshPostProcess>(),
        DeclaredClass<FwdBadDigitalPostProcess>(),
        DeclaredClass<FwdSlitScanPostProcess>(),
        DeclaredClass<FwdLineDistortion>(),
        DeclaredClass<FwdDigitalColourBlocksPostProcess>(),
        {"FwdDigitalChromaGlitchPostProcess", &CreateNodeOf<FwdDigitalChromaGlitchPostProcess>},
        DeclaredClass<FwdMotionDataMoshPostProcess>(),
        {"FwdLightScatteringBeamNode", &CreateNodeOf<FwdLightScatteringBeamNode>},
        DeclaredClass<FwdVoronoiPostProcess>(),
        DeclaredClass<FwdGridPostProcessNode>(),
        {"FwdGradient3DNode", &CreateNodeOf<FwdGradient3DNode>},
        DeclaredClass<FwdImageBlitPostProcess>(),
        {"FwdDeferredDecalPostProcessNode", &CreateNodeOf<FwdDeferredDecalPostProcessNode>},
        {"FwdRayTracer", &CreateNodeOf<FwdRayTracer>},
        {"FwdSDFAmbientOcclusionNode", &CreateNodeOf<FwdSDFAmbientOcclusionNode>},
        {"FWDReflectionRaytracerNode", &CreateNodeOf<FWDReflectionRaytracerNode>},
        {"FwdSingleSheetScatteringNode", &CreateNodeOf<FwdSingleSheetScatteringNode>},
        {"FwdGlassShadingNode", &CreateNodeOf<FwdGlassShadingNode>},
        {"FwdFinalGatheringNode", &CreateNodeOf<FwdFinalGatheringNode>},
        {"FwdEnvmapPostProcessNode", &CreateNodeOf<FwdEnvmapPostProcessNode>},
        DeclaredClass<FwdScreenSpaceReflectionNode>(),
        {"FwdPlanarEnvmapPostProcessNode", &CreateNodeOf<FwdPlanarEnvmapPostProcessNode>},
        DeclaredClass<FwdScreenSpaceAmbientOcclusionNode>(),
        DeclaredClass<FwdHDAOPostProcessNode>(),
    };
    // The array is passed whole and no count is written, so entries can be added or removed
    // without a number to keep in step. Repeated calls describe the same static array.
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
