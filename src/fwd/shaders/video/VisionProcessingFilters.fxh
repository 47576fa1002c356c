// The vision operations' filters: pyramids, blurs, morphology and per-pixel filters.
// Included by VisionProcessingShader.fx after VisionProcessingCommon.fxh.
