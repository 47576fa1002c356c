// The vision operations' edges, fills, histograms and distance fields.
// Included by VisionProcessingShader.fx after VisionProcessingCommon.fxh.
