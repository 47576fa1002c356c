#pragma once
// Draws a response curve of four control values (a cubic Bezier over the
// node's range) into a node thumbnail: a zero line, the curve, four control
// boxes and two guide lines, as drawing commands for the thumbnail's owner.

#include <cstdint>

namespace Tessarine::FXBase {

class ThumbnailCommandList;

// The rectangle is left xa, top ya, right xb, bottom yb in pixels. With
// nonNegative the values are drawn from 0 up; with unitRange up to 1.
void DrawBezierCurveThumbnail(ThumbnailCommandList& commands, const int32_t rect[4], float p0, float p1, float p2,
                              float p3, bool nonNegative, bool unitRange);

} // namespace Tessarine::FXBase
