// The node-type classes of this folder's family: the post-effect node types.
#include "fwdfx/base/NodeTypeRegistry.h"

#include "fwdfx/postfx/FwdBokehDepthOfField.h"
#include "fwdfx/postfx/FwdCaptureFrameProcessNode.h"
#include "fwdfx/postfx/FwdColourCorrectionPostProcess.h"
#include "fwdfx/postfx/FwdDXTCompressionPostProcess.h"
#include "fwdfx/postfx/FwdDepthOfField.h"
#include "fwdfx/postfx/FwdDisplacementWarps.h"
#include "fwdfx/postfx/FwdDistortion.h"
#include "fwdfx/postfx/FwdEdgeDetectPostProcessNode.h"
#include "fwdfx/postfx/FwdFFTBlur.h"
#include "fwdfx/postfx/FwdFXAANode.h"
#include "fwdfx/postfx/FwdFilmGradingPostProcess.h"
#include "fwdfx/postfx/FwdFogScatteringPostProcess.h"
#include "fwdfx/postfx/FwdGradient2DNode.h"
#include "fwdfx/postfx/FwdInvertPostProcess.h"
#include "fwdfx/postfx/FwdNoisePostProcess.h"
#include "fwdfx/postfx/FwdObjectMotionBlur.h"
#include "fwdfx/postfx/FwdOutlinePostProcess.h"
#include "fwdfx/postfx/FwdQDTCompressionPostProcess.h"
#include "fwdfx/postfx/FwdRGBDistortion.h"
#include "fwdfx/postfx/FwdTiltShift.h"
#include "fwdfx/postfx/FwdUVAnimationProcessNodes.h"
#include "fwdfx/postfx/FwdVideoExporterPostProcess.h"
#include "fwdfx/postfx/FwdVoronoi2DNode.h"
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

namespace Tessarine::FwdFX {

BuiltClassList RegisterPostEffectTypes()
{
    static const BuiltClass kClasses[] = {
        {"FwdInvertPostProcess", &CreateNodeOf<FwdInvertPostProcess>},
        {"FwdFXAANode", &CreateNodeOf<FwdFXAANode>},
        {"FwdFogScatteringPostProcess", &CreateNodeOf<FwdFogScatteringPostProcess>},
        {"FwdFFTBlur", &CreateNodeOf<FwdFFTBlur>},
        {"FwdObjectMotionBlur", &CreateNodeOf<FwdObjectMotionBlur>},
        {"FwdVoronoi2DNode", &CreateNodeOf<FwdVoronoi2DNode>},
        {"FwdColourCorrectionPostProcess", &CreateNodeOf<FwdColourCorrectionPostProcess>},
        {"FwdFilmGradingPostProcess", &CreateNodeOf<FwdFilmGradingPostProcess>},
        {"FwdNoisePostProcess", &CreateNodeOf<FwdNoisePostProcess>},
        {"FwdRGBDistortion", &CreateNodeOf<FwdRGBDistortion>},
        {"FwdDistortion", &CreateNodeOf<FwdDistortion>},
        {"FwdOutlinePostProcess", &CreateNodeOf<FwdOutlinePostProcess>},
        {"FwdGradient2DNode", &CreateNodeOf<FwdGradient2DNode>},
        {"FwdTiltShift", &CreateNodeOf<FwdTiltShift>},
        {"FwdDepthOfField", &CreateNodeOf<FwdDepthOfField>},
        {"FwdBokehDepthOfField", &CreateNodeOf<FwdBokehDepthOfField>},
        {"FwdBitCrushPostProcessNode", &CreateNodeOf<FwdBitCrushPostProcessNode>},
        {"FwdDilatePostProcessNode", &CreateNodeOf<FwdDilatePostProcessNode>},
        {"FwdErodePostProcessNode", &CreateNodeOf<FwdErodePostProcessNode>},
        {"FwdMedianFilterPostProcessNode", &CreateNodeOf<FwdMedianFilterPostProcessNode>},
        {"FwdCropPostProcessNode", &CreateNodeOf<FwdCropPostProcessNode>},
        {"FwdGenerateNormalMapPostProcessNode", &CreateNodeOf<FwdGenerateNormalMapPostProcessNode>},
        {"FwdEdgeDetectPostProcessNode", &CreateNodeOf<FwdEdgeDetectPostProcessNode>},
        {"FwdDXTCompressionPostProcess", &CreateNodeOf<FwdDXTCompressionPostProcess>},
        {"FwdQDTCompressionPostProcess", &CreateNodeOf<FwdQDTCompressionPostProcess>},
        {"FwdCaptureFrameProcessNode", &CreateNodeOf<FwdCaptureFrameProcessNode>},
        {"FwdVideoExporterPostProcess", &CreateNodeOf<FwdVideoExporterPostProcess>},
        {"FwdCompressUVAnimationProcessNode", &CreateNodeOf<FwdCompressUVAnimationProcessNode>},
        {"FwdDecompressUVAnimationProcessNode", &CreateNodeOf<FwdDecompressUVAnimationProcessNode>},
        {"FwdColourKeyPostProcessNode", &CreateNodeOf<FwdColourKeyPostProcessNode>},
        {"FwdKeyColourMaskPostProcessNode", &CreateNodeOf<FwdKeyColourMaskPostProcessNode>},
        {"FwdAutoKeyColourMaskPostProcessNode", &CreateNodeOf<FwdAutoKeyColourMaskPostProcessNode>},
        {"FwdThresholdPostProcessNode", &CreateNodeOf<FwdThresholdPostProcessNode>},
        {"FwdRangeRemapPostProcessNode", &CreateNodeOf<FwdRangeRemapPostProcessNode>},
        {"FwdSwizzlePostProcessNode", &CreateNodeOf<FwdSwizzlePostProcessNode>},
        {"FwdHistogramNormalisePostProcessNode", &CreateNodeOf<FwdHistogramNormalisePostProcessNode>},
        {"FwdFrameDifferencePostProcessNode", &CreateNodeOf<FwdFrameDifferencePostProcessNode>},
        {"FwdFrameBufferPostProcessNode", &CreateNodeOf<FwdFrameBufferPostProcessNode>},
        {"FwdFrameDelayPostProcessNode", &CreateNodeOf<FwdFrameDelayPostProcessNode>},
        {"FwdFrameLoopPostProcessNode", &CreateNodeOf<FwdFrameLoopPostProcessNode>},
        {"FwdMirrorPostProcess", &CreateNodeOf<FwdMirrorPostProcess>},
        {"FwdTransformPostProcessNode", &CreateNodeOf<FwdTransformPostProcessNode>},
        {"FwdRandomiseTilesPostProcess", &CreateNodeOf<FwdRandomiseTilesPostProcess>},
        {"FwdBumpMapImageWarpNode", &CreateNodeOf<FwdBumpMapImageWarpNode>},
        {"FwdStretchPostProcessNode", &CreateNodeOf<FwdStretchPostProcessNode>},
        {"FwdWaterRippleImageWarpNode", &CreateNodeOf<FwdWaterRippleImageWarpNode>},
        {"FwdFieldPositionImageWarpNode", &CreateNodeOf<FwdFieldPositionImageWarpNode>},
        {"FwdBezierImageWarpNode", &CreateNodeOf<FwdBezierImageWarpNode>},
        {"FwdFourPointImageWarpNode", &CreateNodeOf<FwdFourPointImageWarpNode>},
        {"FwdTwirlWarpNode", &CreateNodeOf<FwdTwirlWarpNode>},
        {"FwdScreenWarpPostProcess", &CreateNodeOf<FwdScreenWarpPostProcess>},
        {"FwdFieldWarpPostProcess", &CreateNodeOf<FwdFieldWarpPostProcess>},
        {"FwdCurlNoiseImageWarpNode", &CreateNodeOf<FwdCurlNoiseImageWarpNode>},
        {"FwdTurbulenceImageWarpNode", &CreateNodeOf<FwdTurbulenceImageWarpNode>},
        {"FwdSineImageWarpNode", &CreateNodeOf<FwdSineImageWarpNode>},
        {"FwdRippleImageWarpNode", &CreateNodeOf<FwdRippleImageWarpNode>},
    };
    return ListOf(kClasses);
}

} // namespace Tessarine::FwdFX
