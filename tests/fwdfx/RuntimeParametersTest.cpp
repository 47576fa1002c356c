// The run-time parameter tables against the node types and the effects:
// every property row that names a parameter drives an envelope its node's
// GetEnvelopes lists under the parameter's name; a property default that
// differs from its parameter's is one of the pairs listed below (so a
// default changed on one side only shows); no table names a parameter
// twice; and every effect variable a table feeds exists in the effect the
// node draws with.
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "core/system/Ref.h"
#include "d3d11/ShaderTestSupport.h"
#include "fwd/render/BaseShader.h"
#include "fxbase/application/Node.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/PropertyRows.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

using namespace Tessarine;

namespace {

// Class, group/property, the property's default, the parameter's.
const std::set<std::string> kDifferingDefaults = {
        "FwdBadDigitalPostProcess|Attributes/Break Pos Max|1|0",
        "FwdBadDigitalPostProcess|Attributes/Break Threshold|0.5|0",
        "FwdBadDigitalPostProcess|Attributes/Max Repeat Length|0.5|0",
        "FwdBakeLightingNode|Attributes/Sample Spread Area|0.005|0",
        "FwdBokehDepthOfField|Attributes/Blur Size|20.0|1",
        "FwdBokehDepthOfField|Attributes/Difference Threshold|0.05|1",
        "FwdBokehDepthOfField|Attributes/Luminance Threshold|2.0|1",
        "FwdBumpMapImageWarpNode|Attributes/Displacement Amount|0.05|1",
        "FwdBumpMapImageWarpNode|Attributes/Falloff Range|1000|0",
        "FwdCaptureFrameProcessNode|Attributes/Capture Rate|1|0",
        "FwdCellsGeneratorNode|Attributes/Hardness|1|0",
        "FwdCellsGeneratorNode|Attributes/Num Points X|10|0",
        "FwdCellsGeneratorNode|Attributes/Num Points Y|10|0",
        "FwdCellsGeneratorNode|Attributes/Num Points Z|10|0",
        "FwdCloneToImage|Attributes/Num Clones X|64|32",
        "FwdCloneToImage|Attributes/Num Clones Y|64|32",
        "FwdCloneToMesh|Attributes/Clone Scale|1|0",
        "FwdCloneToMesh|Attributes/Num Clones|100|1",
        "FwdCloneToMesh|Attributes/Num UV Clones X|64|128",
        "FwdCloneToMesh|Attributes/Num UV Clones Y|64|128",
        "FwdCloneToMesh|Attributes/Surface Spread Density|500|0",
        "FwdCloneToParticles|Attributes/Num Clones|5|1",
        "FwdCloneToParticles|Attributes/Rotation Rate Randomness|0.3|0",
        "FwdCloneToParticles|Attributes/Rotation Stiffness|0.1|0",
        "FwdCloneToParticles|Attributes/Scale Stiffness|0.1|0",
        "FwdCloneToProcedurals|Attributes/Clone Scale|1|0",
        "FwdCloneToProcedurals|Attributes/Num Voxels X|32|0",
        "FwdCloneToProcedurals|Attributes/Num Voxels Y|32|0",
        "FwdCloneToProcedurals|Attributes/Num Voxels Z|32|0",
        "FwdCloneToProcedurals|Attributes/Rotation Stiffness|1|0",
        "FwdCloneToProcedurals|Attributes/Scale Stiffness|1|0",
        "FwdCloneToSpline|Attributes/Clone Scale|1|0",
        "FwdCloneToSpline|Attributes/Num Clones|100|1",
        "FwdCloneToTransformArray|Attributes/Clone Scale|1|0",
        "FwdCloneToTransformArray|Attributes/Num Clones|100|1",
        "FwdCloneToVoxels|Attributes/Clone Scale|1|0",
        "FwdCloneToVoxels|Attributes/Num Voxels X|32|0",
        "FwdCloneToVoxels|Attributes/Num Voxels Y|32|0",
        "FwdCloneToVoxels|Attributes/Num Voxels Z|32|0",
        "FwdCloneToVoxels|Attributes/Rotation Stiffness|0.1|0",
        "FwdCloneToVoxels|Attributes/Scale Stiffness|1|0",
        "FwdColourRampMoEffectorNode|Attributes/Animation Rate|1|0",
        "FwdColourRampMoEffectorNode|Falloff/Falloff|10|1",
        "FwdCrossHatchPostProcess|Attributes/Amount|1|0",
        "FwdCrossHatchPostProcess|Attributes/Animation Rate|1|0",
        "FwdCrossHatchPostProcess|Attributes/Hatch Texture Scale|10|0",
        "FwdCrossHatchPostProcess|Attributes/Intensity|1.5|0",
        "FwdCurlNoiseDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdCurlNoiseImageWarpNode|Attributes/Displacement Amount|0.05|0",
        "FwdCurlNoiseImageWarpNode|Attributes/Falloff Range|1000|0",
        "FwdDataMoshPostProcess|Attributes/Brightness Threshold|0.5|0",
        "FwdDeferredDecalPostProcessNode|Attributes/Brightness|1.0|0",
        "FwdDeferredDecalPostProcessNode|Attributes/Diffuse Amount|0|1",
        "FwdDirectionalBlurPostProcess|Attributes/Blur Length|0.1|1",
        "FwdDisplacementDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdDisplacementDeformerNode|Attributes/Fractal Noise Amount|1|0",
        "FwdDisplacementDeformerNode|Attributes/Fractal Noise Scale|1|0",
        "FwdDisplacementDeformerNode|Attributes/Noise Amount|1|0",
        "FwdDisplacementGeometryNode|Rendering/Visible|1|0",
        "FwdDisplacementMapNode|Displacement/Displacement Amount|0.05|0",
        "FwdDistortionDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdDistortionDeformerNode|Attributes/Distort Y Scale|1|0",
        "FwdDistortion|Attributes/Amount|1|0",
        "FwdDistortion|Attributes/Disort Y Scale|100|0",
        "FwdDistortion|Attributes/Distortion Amount|1|0",
        "FwdDistortion|Attributes/Frame Glitch Amount|1|0",
        "FwdDistortion|Attributes/Frame Time Difference|0.5|0",
        "FwdDistortion|Attributes/Noise Scale|2|0",
        "FwdDistortion|Attributes/Pixel Noise Scale X|1|0",
        "FwdDistortion|Attributes/Pixel Noise Scale Y|1|0",
        "FwdDistortion|Attributes/Pixel Noise X|0.1|0",
        "FwdDistortion|Attributes/Pixel Noise Y|0.1|0",
        "FwdDistortion|Attributes/Sine Scale|0.05|0",
        "FwdDistortion|Attributes/Speed|1|0",
        "FwdDistortion|Attributes/Time Glitch Amount|1|0",
        "FwdDotMatrixPostProcess|Attributes/Resolution|128|0",
        "FwdEnvmapPostProcessNode|Attributes/Brightness|1.0|0",
        "FwdEnvmapPostProcessNode|Attributes/Diffuse Amount|0|1",
        "FwdExtrudedSplineGeometryNode|Attributes/Radius|0.1|1",
        "FwdFFTBlur|Attributes/Blur Size|1.0|0.01",
        "FwdFFTMoEffectorNode|Falloff/Falloff|10|1",
        "FwdFFTTextureGeneratorNode|Attributes/Falloff Range|0.3|1",
        "FwdFeedbackBlur|Attributes/Blur Scale|4.0|0",
        "FwdFeedbackBlur|Attributes/Previous Frame Feedback|0.2|0",
        "FwdFeedbackBlur|Attributes/Stretch Falloff|0.2|0",
        "FwdFeedbackBlur|Attributes/Stretch Position|0.6|0",
        "FwdFernGeneratorNode|Attributes/Bend|0.5|0",
        "FwdFernGeneratorNode|Attributes/Child Length Scale|0.4|0",
        "FwdFernGeneratorNode|Attributes/Length Randomness|0.5|0",
        "FwdFernGeneratorNode|Attributes/Length|1|0",
        "FwdFernGeneratorNode|Attributes/Line Width|0.5|0",
        "FwdFieldDerivativeFeedbackAffectorNode|Attributes/Amount|1|0",
        "FwdFieldImageAffectorNode|Attributes/Amount|1|0",
        "FwdFieldLevelSetRootNode|Attributes/Floor Height|-0.5|0",
        "FwdFieldLevelSetRootNode|Attributes/Velocity Dampening|0.5|0",
        "FwdFieldMeshCollisionAffectorNode|Attributes/Collision Velocity|1|0",
        "FwdFieldPositionBasedDeformerNode|Attributes/Displacement Scale|1|0",
        "FwdFieldPositionBasedDeformerNode|Attributes/Velocity Scale|1|0",
        "FwdFieldPositionImageWarpNode|Attributes/Displacement Scale|1|0",
        "FwdFieldPositionImageWarpNode|Attributes/Velocity Scale|1|0",
        "FwdFieldPrimitiveCollisionAffectorNode|Attributes/Collision Velocity|1|0",
        "FwdFieldPrimitiveCollisionAffectorNode|Attributes/Radius Inner|0.2|0",
        "FwdFieldPrimitiveCollisionAffectorNode|Attributes/Radius Outer|1|0",
        "FwdFieldReactionDiffusionAffectorNode|Attributes/Amount|1|0",
        "FwdFieldRootNode|Attributes/Colour Fade|1|0.1",
        "FwdFieldRootNode|Attributes/Temperature Fade|1|0",
        "FwdFieldRootNode|Attributes/Updraft Velocity|1|0",
        "FwdFieldRootNode|Attributes/Velocity Dampening|0.5|0",
        "FwdFieldShadowNode|Attributes/Temperature Intensity|5|1",
        "FwdFieldSineDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdFieldSineDeformerNode|Attributes/Falloff Range|1000|0",
        "FwdFieldSineDeformerNode|Attributes/Noise Amount|1|0",
        "FwdFieldVelocityAffectorNode|Attributes/Radius|1000.0|0",
        "FwdFieldVelocityAffectorNode|Attributes/Spread Angle|0|1",
        "FwdFieldWarpPostProcess|Attributes/Amount|1|0",
        "FwdFieldWarpPostProcess|Attributes/Outer Radius|1|0",
        "FwdFilmGradingPostProcess|Attributes/Blur Amount|0.6|0",
        "FwdFilmGradingPostProcess|Attributes/Blur Scale|1|0",
        "FwdFilmGradingPostProcess|Attributes/Chromatic Amount|1|0",
        "FwdFilmGradingPostProcess|Attributes/Tone Map Gamma|1|0",
        "FwdFinalGatheringNode|Attributes/Single-Sheet Subsurface Scale|0.7|0.9",
        "FwdFluid2DNode|Attributes/Random Velocity Scale|1|0",
        "FwdFluid2DNode|Attributes/Velocity Scale|1|0",
        "FwdFogScatteringPostProcess|Attributes/Fog Density|0.2|0",
        "FwdFogScatteringPostProcess|Attributes/Max Distance|300|0",
        "FwdFogScatteringPostProcess|Attributes/Max Fog Intensity|10|0",
        "FwdFogScatteringPostProcess|Attributes/Sun Falloff|0.5|0",
        "FwdFogScatteringPostProcess|Attributes/Sun Intensity|1|0",
        "FwdFoldingDeformerNode|Attributes/Folding Time|0|1",
        "FwdFoldingDeformerNode|Attributes/Polygon Fold Speed|100|50",
        "FwdFractalNoiseGeneratorNode|Attributes/Amount|1|0",
        "FwdFractalNoiseGeneratorNode|Attributes/Animation Speed|0.1|0",
        "FwdFractalNoiseGeneratorNode|Attributes/Gain|0.5|0",
        "FwdFractalNoiseGeneratorNode|Attributes/Lacunarity|2|0",
        "FwdFractalNoiseGeneratorNode|Attributes/Noise Scale|1|0",
        "FwdFractalNoiseShadingNode|Shading Node Attributes/Blend Amount|1|0",
        "FwdFrameDifferencePostProcessNode|Attributes/Intensity Scale|1.0|0",
        "FwdFrameFeedback|Attributes/Max Frame Rate|1000|0",
        "FwdFrameFeedback|Attributes/Previous Frame Feedback|0.2|0",
        "FwdFrameFeedback|Ghosting/Ghost Offset X|0.2|0",
        "FwdGenerateNormalMapPostProcessNode|Attributes/Depth Scale|0.05|0",
        "FwdGlassShadingNode|Attributes/Chromatic Aberation|0.1|0.01",
        "FwdGlassShadingNode|Attributes/Refraction Index|1.2|1.1",
        "FwdGlowPostProcess|Attributes/Blur Scale|1|0",
        "FwdGlowPostProcess|Attributes/Intensity|1|0",
        "FwdGlowPostProcess|Attributes/Softness|1|0",
        "FwdGradient2DNode|Attributes/Alpha|1|0",
        "FwdGradient2DNode|Attributes/Falloff Power|1|0",
        "FwdGradient2DNode|Attributes/Outer Range|1|0",
        "FwdGradient2DNode|Attributes/Transition Blend Duration|2|0",
        "FwdGradient2DNode|Attributes/Transition Time|10|0",
        "FwdGradient2DNode|Distortion/Distortion Scale|5|0",
        "FwdGradient3DNode|Attributes/Falloff Power|1|0",
        "FwdGradient3DNode|Attributes/Outer Range|10|0",
        "FwdGradientBezierNode|Attributes/Alpha|1|0",
        "FwdGradientGeneratorNode|Attributes/Falloff Power|1|0",
        "FwdGradientGeneratorNode|Attributes/Outer Range|1|0",
        "FwdGradientShadingNode|Gradient Attributes/Max Position|1|0",
        "FwdGradientShadingNode|Gradient Attributes/Power|1.0|0",
        "FwdGradientShadingNode|Shading Node Attributes/Blend Amount|1|0",
        "FwdGraphGeometryNode|Attributes/Amplitude Scale|1|0",
        "FwdGridGeneratorNode|Attributes/Contrast|1|0",
        "FwdGridGeneratorNode|Attributes/Hardness|1|0",
        "FwdGridGeneratorNode|Attributes/Line Width|0.1|0",
        "FwdGridPostProcessNode|Attributes/Contrast|0.5|0",
        "FwdGridPostProcessNode|Attributes/Line Width|0.1|0",
        "FwdGridShadingNode|Grid Attributes/Contrast|0.5|0",
        "FwdGridShadingNode|Grid Attributes/Hardness|1.0|0",
        "FwdGridShadingNode|Grid Attributes/Line Width|0.1|0",
        "FwdGridShadingNode|Shading Node Attributes/Blend Amount|1|0",
        "FwdHDAOPostProcessNode|Attributes/Accept Angle|10.0|0",
        "FwdHDAOPostProcessNode|Attributes/Intensity|1.0|0",
        "FwdHDAOPostProcessNode|Attributes/Normal Scale|1.0|0",
        "FwdHDAOPostProcessNode|Attributes/Reject Radius|5.0|0",
        "FwdHMDCamera|Dynamic Resolution/Dynamic Max Scale|1.0|0",
        "FwdHMDCamera|Dynamic Resolution/Dynamic Min Scale|0.5|0",
        "FwdHalftonePostProcess|Attributes/Max Point Size|8|0",
        "FwdHalftonePostProcess|Attributes/Point Scale|1|0",
        "FwdHistogramNormalisePostProcessNode|Attributes/Max Level|1|0",
        "FwdImageMoEffectorNode|Falloff/Falloff|10|1",
        "FwdJSONGraphSourceNode|Attributes/Duration|10|1",
        "FwdJSONGraphSourceNode|Attributes/Smoothing Amount|10|0",
        "FwdJSONGraphSourceNode|Attributes/Value Range Max|100|0",
        "FwdKillBoxMoEffectorNode|Falloff/Falloff|10|1",
        "FwdKinectMeshCloneModifierNode|Attributes/Spacing|1|0",
        "FwdKinectMeshCloneModifierNode|Attributes/Time Offset|1|0",
        "FwdKinectMeshCollapseModifierNode|Attributes/Iterations|1|0",
        "FwdKinectMeshExtrudeModifierNode|Attributes/Extrude Distance|1|0",
        "FwdKinectMeshNode|Attributes/Line Alpha|1|0",
        "FwdKinectMeshNode|Attributes/Max Cameras Active|4|0",
        "FwdKinectMeshNode|Attributes/Max Edge Length|5|0",
        "FwdKinectMeshNode|Attributes/Mesh Resolution Scale|1|0",
        "FwdKinectMeshNode|Attributes/Visible|1|0",
        "FwdKinectMeshProjectImageModifierNode|Attributes/Alpha|1|0",
        "FwdKinectMeshSmoothModifierNode|Attributes/Iterations|1|0",
        "FwdLightScatteringBeamNode|Attributes/Brightness|1|0",
        "FwdLightScatteringBeamNode|Attributes/Cone Angle|60|0",
        "FwdLightmapBakerNode|Attributes/Temporal Reprojection Weighting|0.9|1",
        "FwdLineRenderNode|Attributes/Alpha|1|0",
        "FwdLineRenderNode|Attributes/Brightness|1|0",
        "FwdLineRenderNode|Attributes/Falloff Power|1|0",
        "FwdLineRenderNode|Attributes/Reflection Brightness|0.4|0",
        "FwdLineRenderNode|Attributes/Sort Bias|1|0",
        "FwdLineRenderNode|Attributes/Thickness|1|0",
        "FwdLineRenderNode|Attributes/Visible|1|0",
        "FwdLineRenderNode|Smoke Attributes/Smoke Alpha|1|0",
        "FwdLineRenderNode|Smoke Attributes/Smoke Scale|1|0",
        "FwdMIDITextureGeneratorNode|Attributes/Falloff Range|0.3|1",
        "FwdMarchingCubesMeshingNode|Collapsing/Collapse Weight Noise Scale|20|30",
        "FwdMarchingCubesMeshingNode|Collapsing/Max Collapse Edge Length|1|1000",
        "FwdMeshingCellsNode|Attributes/Cell Size|5.0|0",
        "FwdMeshingCellsNode|Attributes/Distance Offset|0.1|0",
        "FwdMeshingCellsNode|Attributes/Jitter|0.5|0",
        "FwdMeshingDisplacementNode|Attributes/Noise Amount|1|10",
        "FwdMeshingDisplacementNode|Attributes/Noise Rate|1|10",
        "FwdMeshingDisplacementNode|Attributes/Noise Scale|1|10",
        "FwdMeshingDisplacementNode|Attributes/Radius|1000|10",
        "FwdMeshingFbmNode|Attributes/Amplitude|0.1|1",
        "FwdMeshingFbmNode|Attributes/Noise Scale|3|1",
        "FwdMeshingFractalNode|Attributes/Distance Offset|0.1|0",
        "FwdMeshingFractalNode|Attributes/Gain|0.5|0",
        "FwdMeshingFractalNode|Attributes/Lacunarity|2.0|0",
        "FwdMeshingHeightmapGeneratorNode|Attributes/Heightmap Scale|10.0|1",
        "FwdMeshingHeightmapGeneratorNode|Attributes/Shader LOD Distance|2.5|1",
        "FwdMeshingHeightmapGeneratorNode|Attributes/Tessellation Distance Scale|0.25|1",
        "FwdMeshingHeightmapNode|Attributes/Distance Offset|0.1|0",
        "FwdMeshingLightPropagationNode|Attributes/Depth Alpha Scale|3.0|20",
        "FwdMeshingLightPropagationNode|Attributes/Shadow Absorb|4.0|0.5",
        "FwdMeshingLightPropagationNode|Attributes/Shadow Scatter|0.3|0",
        "FwdMeshingMirrorNode|Attributes/Mirror Offset X|1|0",
        "FwdMeshingMirrorNode|Attributes/Mirror Offset Y|1|0",
        "FwdMeshingMirrorNode|Attributes/Mirror Offset Z|1|0",
        "FwdMeshingParticleNode|Attributes/Particle Size|0.1|1",
        "FwdMeshingParticleSphereNode|Attributes/Particle Size|0.1|1",
        "FwdMeshingPyroclasticNode|Attributes/Animation Rate|1|2",
        "FwdMeshingRepeatNode|Attributes/Repeat Count X|5|0",
        "FwdMeshingRepeatNode|Attributes/Repeat Count Y|5|0",
        "FwdMeshingRepeatNode|Attributes/Repeat Count Z|5|0",
        "FwdMeshingVolumetricGeneratorNode|Attributes/Depth Alpha Scale|3.0|20",
        "FwdMeshingVolumetricGeneratorNode|Attributes/Shadow Absorb|4.0|0.5",
        "FwdMeshingVolumetricGeneratorNode|Attributes/Shadow Scatter|0.3|0",
        "FwdMeshingVolumetricTracerNode|Attributes/Depth Alpha Scale|3.0|20",
        "FwdMeshingVolumetricTracerNode|Attributes/Shadow Absorb|4.0|0.5",
        "FwdMeshingVolumetricTracerNode|Attributes/Shadow Area|1.0|5",
        "FwdMeshingVolumetricTracerNode|Attributes/Shadow Scatter|0.3|0",
        "FwdMirrorPostProcess|Attributes/Num Mirrors|1|0",
        "FwdMirrorPostProcess|Attributes/Position X|-1|0",
        "FwdMotionDataMoshPostProcess|Attributes/Velocity Scale|0.5|1",
        "FwdMultiMaterialSelectNode|Attributes/Blend Sharpness|0.5|10",
        "FwdNoiseGeneratorNode|Attributes/Amount|0.2|0",
        "FwdNoiseGeneratorNode|Attributes/Animation Rate|1000|0",
        "FwdNoiseGeneratorNode|Attributes/Attack|0.1|0",
        "FwdNoiseGeneratorNode|Attributes/Decay|0.8|0",
        "FwdNoiseGeneratorNode|Attributes/Intensity|1|0",
        "FwdNoiseGeneratorNode|Attributes/Scale|1|0",
        "FwdNoisePostProcess|Attributes/Amount|0.2|0",
        "FwdNoisePostProcess|Attributes/Animation Rate|1000|0",
        "FwdNoisePostProcess|Attributes/Attack|0.1|0",
        "FwdNoisePostProcess|Attributes/Decay|0.8|0",
        "FwdNoisePostProcess|Attributes/Intensity|1|0",
        "FwdNoisePostProcess|Attributes/Scale|1|0",
        "FwdNoiseShadingNode|Noise Attributes/Amount|1|0",
        "FwdNoiseShadingNode|Noise Attributes/Intensity|1|0",
        "FwdNoiseShadingNode|Noise Attributes/Scale|1|0",
        "FwdNoiseShadingNode|Shading Node Attributes/Blend Amount|1|0",
        "FwdNullShadingNode|Shading Node Attributes/Blend Amount|1|0",
        "FwdObjectMotionBlur|Attributes/Line Step Size|4|1",
        "FwdObjectMotionBlur|Attributes/Max Blur Length|0.5|1",
        "FwdOceanWaveDeformerNode|Attributes/Choppy Displacement Amount|0.05|0",
        "FwdOceanWaveDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdOutlinePostProcess|Attributes/Depth Threshold|1|0",
        "FwdOutlinePostProcess|Attributes/Depth Weight|1|0",
        "FwdOutlinePostProcess|Attributes/Line Width|1|0",
        "FwdOutlinePostProcess|Attributes/Material Weight|1|0",
        "FwdOutlinePostProcess|Attributes/Normal Threshold|0.2|0",
        "FwdOutlinePostProcess|Attributes/Normal Weight|1|0",
        "FwdOutlinePostProcess|Attributes/Object Weight|1|0",
        "FwdPhotonVisualiserNode|Attributes/Emission Active|1|0",
        "FwdPhotonVisualiserNode|Attributes/Emission Rate|100|0",
        "FwdPhotonVisualiserNode|Attributes/Fade Duration|1|0",
        "FwdPhotonVisualiserNode|Attributes/Fade Start Time|10|0",
        "FwdPhotonVisualiserNode|Attributes/Grow Rate|1|0",
        "FwdPixellatePostProcess|Attributes/Colour Quantisation Steps|32|0",
        "FwdPixellatePostProcess|Attributes/Resolution|128|0",
        "FwdPlainMoEffectorNode|Falloff/Falloff|10|1",
        "FwdPlanarEnvmapPostProcessNode|Attributes/Brightness|1.0|0",
        "FwdPlasmaGeneratorNode|Attributes/Param 0|1|0",
        "FwdPlasmaGeneratorNode|Attributes/Param 1|1|0",
        "FwdPlasmaGeneratorNode|Attributes/Param 2|1|0",
        "FwdPointDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdPointDeformerNode|Attributes/Point Falloff Distance|0.5|1",
        "FwdPointDeformerNode|Attributes/Point Falloff Power|2|1",
        "FwdPrimitive2DNode|Attributes/Outer Radius|1|0",
        "FwdPrimitive2DNode|Rendering/Visible|1|0",
        "FwdProceduralShadingNode|Shading Node Attributes/Blend Amount|1|0",
        "FwdQuantiseMoEffectorNode|Falloff/Falloff|10|1",
        "FwdRGBDistortion|Attributes/Amount|1|0",
        "FwdRGBDistortion|Attributes/Blue Distortion|1|0",
        "FwdRGBDistortion|Attributes/Disort Y Scale|100|0",
        "FwdRGBDistortion|Attributes/Green Distortion|1|0",
        "FwdRGBDistortion|Attributes/Noise Scale|2|0",
        "FwdRGBDistortion|Attributes/Red Distortion|1.1|0",
        "FwdRGBDistortion|Attributes/Sine Scale|0.05|0",
        "FwdRGBDistortion|Attributes/Speed|1|0",
        "FwdRadialBlurPostProcess|Attributes/Blur Scale|1|0",
        "FwdRadialBlurPostProcess|Attributes/Intensity|1|0",
        "FwdRandomCloner|Attributes/Clone Scale|1|0",
        "FwdRandomCloner|Attributes/Num Clones|50|1",
        "FwdRandomCloner|Attributes/Scale Randomness|0.2|0",
        "FwdRandomCloner|Attributes/Spread Bank|180|0",
        "FwdRandomCloner|Attributes/Spread Heading|180|0",
        "FwdRandomCloner|Attributes/Spread Pitch|180|0",
        "FwdRandomCloner|Attributes/Spread X|10|0",
        "FwdRandomCloner|Attributes/Spread Y|10|0",
        "FwdRandomCloner|Attributes/Spread Z|10|0",
        "FwdRandomiseMoEffectorNode|Falloff/Falloff|10|1",
        "FwdRandomiseTilesPostProcess|Attributes/Delay Range|5|0",
        "FwdRandomiseTilesPostProcess|Attributes/Num Tiles X|16|0",
        "FwdRandomiseTilesPostProcess|Attributes/Num Tiles Y|16|0",
        "FwdRandomiseTilesPostProcess|Attributes/Randomisation X Range|5|0",
        "FwdRandomiseTilesPostProcess|Attributes/Randomisation Y Range|5|0",
        "FwdRandomiseTilesPostProcess|Attributes/Tile Size X|16|0",
        "FwdRandomiseTilesPostProcess|Attributes/Tile Size Y|16|0",
        "FwdRangeRemapPostProcessNode|Attributes/In Max|1|0",
        "FwdRangeRemapPostProcessNode|Attributes/Out Max|1|0",
        "FwdRayTestVisualiser|Attributes/Roughness|0.5|0",
        "FwdReactionDiffusionGeneratorNode|Attributes/Hardness|1|0",
        "FwdReactionDiffusionGeneratorNode|Attributes/Num Points X|10|0",
        "FwdReactionDiffusionGeneratorNode|Attributes/Num Points Y|10|0",
        "FwdReactionDiffusionGeneratorNode|Attributes/Num Points Z|10|0",
        "FwdRigidBodyMoEffectorNode|Falloff/Falloff|10|1",
        "FwdRippleDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdRippleImageWarpNode|Attributes/Displacement Amount|0.05|0",
        "FwdRippleImageWarpNode|Attributes/Falloff Range|2|0",
        "FwdRippleImageWarpNode|Attributes/Max Displacement|1|10",
        "FwdRippleMoEffectorNode|Falloff/Falloff|10|1",
        "FwdScreenSpaceReflectionNode|Attributes/Envmap Brightness|1.0|0",
        "FwdScreenSpaceReflectionNode|Attributes/Step Size|3|0",
        "FwdScreenWarpPostProcess|Attributes/Amount|1|0",
        "FwdScreenWarpPostProcess|Attributes/Outer Radius|1|0",
        "FwdSegmentedSmoothPostProcessingNode|Attributes/Sharpness|4.0|10",
        "FwdSharpenPostProcess|Attributes/Amount|1|0",
        "FwdSharpenPostProcess|Attributes/Radius|1|0",
        "FwdShatterPrimitive3DNode|Rendering/Visible|1|0",
        "FwdSineDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdSineDeformerNode|Attributes/Noise Amount|1|0",
        "FwdSineImageWarpNode|Attributes/Displacement Amount|0.05|0",
        "FwdSineImageWarpNode|Attributes/Falloff Range|1000|0",
        "FwdSineImageWarpNode|Attributes/Noise Amount|1|0",
        "FwdSineMoEffectorNode|Attributes/Animation Rate|1|0",
        "FwdSineMoEffectorNode|Falloff/Falloff|10|1",
        "FwdSingleSheetScatteringNode|Attributes/Absorbtion|0.7|1",
        "FwdSkyLightNode|Attributes/Sky Dome Radius|25|100",
        "FwdSkyboxNode|Attributes/Size|100|500",
        "FwdSlitScanPostProcess|Attributes/Delay Range|30|0",
        "FwdSpikeDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdStereoCamera|Attributes/Interoccular Distance|0.05|0.1",
        "FwdStreaksPostProcess|Attributes/Angle Offset|45|0",
        "FwdStreaksPostProcess|Attributes/Angle Step|90|0",
        "FwdStreaksPostProcess|Attributes/Intensity|1.0|0",
        "FwdStreaksPostProcess|Attributes/Num Streak Angles|1.0|0",
        "FwdStreaksPostProcess|Attributes/Streak Length|1.0|0",
        "FwdStretchPostProcessNode|Attributes/Amount|0.05|0",
        "FwdTargetMoEffectorNode|Falloff/Falloff|10|1",
        "FwdTemporalAntialiasPostProcess|Attributes/Softness|0.5|0",
        "FwdTextNode|Attributes/Normal Smoothing Angle|60|0",
        "FwdTextureShadingNode|Shading Node Attributes/Blend Amount|1|0",
        "FwdTextureShadingNode|Texture Attributes/Intensity|1|0",
        "FwdTextureShadingNode|Texture Attributes/UV Scale X|1|0",
        "FwdTextureShadingNode|Texture Attributes/UV Scale Y|1|0",
        "FwdThresholdPostProcessNode|Attributes/Falloff Power|2|0",
        "FwdThresholdPostProcessNode|Attributes/Threshold|0.5|0",
        "FwdTiledVolumetricLightingNode|Attributes/Max Depth Range|100.0|0",
        "FwdTiledVolumetricLightingNode|Attributes/Sample Density|0.5|0.1",
        "FwdTiledVolumetricLightingNode|Attributes/Shadow Noise|0.2|0",
        "FwdTiledVolumetricLightingNode|Attributes/Smokiness|0.5|0",
        "FwdTiledVolumetricLightingNode|Attributes/Uniform Scattering|1.0|0",
        "FwdTilesGeneratorNode|Attributes/Num Tiles X|16|0",
        "FwdTilesGeneratorNode|Attributes/Num Tiles Y|16|0",
        "FwdTilesGeneratorNode|Attributes/Tile Size X|16|0",
        "FwdTilesGeneratorNode|Attributes/Tile Size Y|16|0",
        "FwdTiltShift|Attributes/Blur Size|0.05|1",
        "FwdTiltShift|Attributes/Colour Difference Threshold|0.05|0.03",
        "FwdTiltShift|Attributes/Max Sprite Size|0.1|1",
        "FwdTurbulenceDeformerNode|Attributes/Displacement Amount|0.05|0",
        "FwdTurbulenceImageWarpNode|Attributes/Animation Rate|1|0",
        "FwdTurbulenceImageWarpNode|Attributes/Displacement Amount|0.05|0",
        "FwdTurbulenceImageWarpNode|Attributes/Falloff Range|1000|0",
        "FwdTurbulenceMoEffectorNode|Falloff/Falloff|10|1",
        "FwdVHSBlurPostProcess|Attributes/Blur Scale|1|0",
        "FwdVHSBlurPostProcess|Attributes/Chromatic Bias B|0.5|0",
        "FwdVHSBlurPostProcess|Attributes/Chromatic Bias R|1.0|0",
        "FwdVHSBlurPostProcess|Attributes/Chromatic Blur Scale|0.4|0",
        "FwdVHSBlurPostProcess|Attributes/Chromatic Intensity Scale|0.4|0",
        "FwdVHSBlurPostProcess|Attributes/Noise Amount|0.1|0",
        "FwdVHSScanlinePostProcess|Attributes/Amount|1|0",
        "FwdVHSScanlinePostProcess|Attributes/Intensity|1.5|0",
        "FwdVHSScanlinePostProcess|Attributes/Scale X|0.5|0",
        "FwdVHSScanlinePostProcess|Attributes/Scale Y|0.5|0",
        "FwdVideoBlobTrackerNode|Attributes/Max Radius|1|5",
        "FwdVideoBlobTrackerNode|Attributes/Threshold|0.1|0.005",
        "FwdVideoDepthFromStereoNode|Attributes/Segmentation Edge Threshold|0.1|0.2",
        "FwdVideoDepthFromStereoNode|Luma Mask/Luma Mask Apply Range|0.8|0.2",
        "FwdVideoDepthFromStereoNode|Luma Mask/Luma Mask Apply Threshold|0.8|0.2",
        "FwdVideoDepthFromStereoNode|Luma Mask/Luma Mask Threshold|0.1|0.2",
        "FwdVideoFindContourEdgesNode|Attributes/Threshold|0.1|0.005",
        "FwdVideoFindFeaturesNode|Attributes/Feature Threshold|0.001|0.005",
        "FwdVideoGeometryImageSourceNode|Attributes/Clip Position Max|5000|50000",
        "FwdVideoKinectSourceNode|Attributes/Edge Fade Width|0.2|0.1",
        "FwdVideoKinectSurfaceMaskNode|Attributes/Falloff|10|1",
        "FwdVideoKinectSurfaceMaskNode|Attributes/Surface Pitch|1|0",
        "FwdVideoOpticalFlowNode|Attributes/Previous Frame Blend|0|0.4",
        "FwdVideoOpticalFlowNode|Attributes/Previous Frame Directional Dependence|1|0",
        "FwdVideoRefineMaskSegmentationNode|Attributes/Edge Sharpness|2|3",
        "FwdVoronoi2DNode|Attributes/Alpha Threshold|-1|0",
        "FwdVoronoi2DNode|Attributes/Line Alpha|0.05|0",
        "FwdVoronoiPostProcess|Attributes/Amount|1|0",
        "FwdVoronoiPostProcess|Attributes/Chromatic Aberration|1|0",
        "FwdVoronoiPostProcess|Attributes/Crack Amount|1|0",
        "FwdVoronoiPostProcess|Attributes/Noise Distortion|1|0",
        "FwdVoronoiPostProcess|Attributes/Warp Amount|1|0",
        "FwdVoxelConeRaytraceNode|Attributes/Cone Radius|0.4|0.5",
        "FwdVoxelConeRaytraceNode|Attributes/Distance Intensity Boost|0.1|0",
        "FwdVoxelConeRaytraceNode|Attributes/Ray Start Offset|4|2",
        "FwdVoxelCurlNoiseAffectorNode|Attributes/Radius|1000.0|0",
        "FwdWaterHeightfieldNode|Attributes/Normal Displacement|0.01|0",
        "FwdWaterRippleImageWarpNode|Attributes/Displacement Scale|0.01|0",
        "FwdWaterRippleImageWarpNode|Attributes/Length|1|0",
        "FwdWaterRippleImageWarpNode|Attributes/Speed|1|0",
};

bool ListsEnvelope(Scenegraph::BaseNode& node, const Scenegraph::Envelope* envelope)
{
    Scenegraph::EnvelopeList envelopes;
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i)
        if (envelopes[i] == envelope) return true;
    return false;
}

} // namespace

TEST(RuntimeParameters, EveryRowsParameterIsListedByItsNodeAndDefaultsDifferOnlyWhereListed)
{
    std::set<std::string> classes, differing;
    size_t rows = 0;
    for (const FwdFX::NodeTypeRow& row : FwdFX::kNodeTypeRows) {
        if (!classes.insert(row.m_className).second) continue;
        Core::Ref<FXBase::Node> node(FwdFX::CreateBuiltNode(row.m_className));
        auto* type = dynamic_cast<FXBase::Effect*>(node.Get());
        if (!type) continue;
        std::vector<FXBase::PropertyParameterFacts> facts;
        FXBase::ListPropertyParameters(*type, facts);
        for (const FXBase::PropertyParameterFacts& f : facts) {
            ++rows;
            const std::string where = std::string(row.m_className) + "|" + f.m_group + "/" + f.m_property;
            Scenegraph::BaseNode* runtime = type->GetRuntimeNode();
            ASSERT_NE(runtime, nullptr) << where;
            ASSERT_NE(f.m_envelope, nullptr) << where;
            EXPECT_TRUE(ListsEnvelope(*runtime, f.m_envelope)) << where << ": its envelope is not listed";
            EXPECT_EQ(f.m_envelope->GetName(), f.m_parameter) << where;
            EXPECT_EQ(f.m_envelope->GetDefaultValue(), std::strtof(f.m_parameterDefault.c_str(), nullptr)) << where;
            if (std::strtof(f.m_default.c_str(), nullptr) != std::strtof(f.m_parameterDefault.c_str(), nullptr))
                differing.insert(where + "|" + f.m_default + "|" + f.m_parameterDefault);
        }
    }
    EXPECT_GT(rows, 0u);
    for (const std::string& pair : differing) EXPECT_TRUE(kDifferingDefaults.count(pair)) << "not listed: " << pair;
    for (const std::string& pair : kDifferingDefaults)
        EXPECT_TRUE(differing.count(pair)) << "no longer differs: " << pair;
}

TEST(RuntimeParameters, NoTableNamesAParameterTwiceOrFeedsAVariableTwice)
{
    ASSERT_FALSE(Scenegraph::ListedParameterTables().empty());
    std::set<std::string> classes;
    for (const Scenegraph::ParameterTableListing& table : Scenegraph::ListedParameterTables()) {
        EXPECT_TRUE(classes.insert(table.m_class).second) << table.m_class << " listed twice";
        std::set<std::string> names, fed;
        for (const Scenegraph::ParameterFacts& p : table.m_rows) {
            if (!p.m_name.empty()) {
                EXPECT_TRUE(names.insert(p.m_name).second) << table.m_class << ": " << p.m_name;
            }
            if (!p.m_feeds.empty()) {
                EXPECT_TRUE(fed.insert(p.m_feeds).second) << table.m_class << ": " << p.m_feeds;
            }
        }
    }
}

namespace {
class RuntimeParameterEffectsGpuTest : public TessTest::ShaderGpuFixture {};
} // namespace

TEST_F(RuntimeParameterEffectsGpuTest, EveryFedVariableExistsInTheEffectTheNodeCompiles)
{
    for (const Scenegraph::ParameterTableListing& table : Scenegraph::ListedParameterTables()) {
        if (table.m_effect.empty()) continue;
        SCOPED_TRACE(table.m_class);
        Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded(table.m_effect.c_str());
        ASSERT_TRUE(effect) << table.m_effect;
        for (const Scenegraph::ParameterFacts& p : table.m_rows) {
            if (p.m_feeds.empty()) continue;
            EXPECT_NE(effect->GetVariableBySemantic(p.m_feeds.c_str()), nullptr) << table.m_effect << ": " << p.m_feeds;
        }
    }
}
