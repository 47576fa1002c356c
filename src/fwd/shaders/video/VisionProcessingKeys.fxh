// The vision operations' colour and depth keys and masks.
// Included by VisionProcessingShader.fx after VisionProcessingCommon.fxh.
