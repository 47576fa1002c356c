#pragma once
// The face tracker's worker threads on dlib: the face-tracking handler the
// "Face Tracker" node uses, over Core::DLibHandler. Its training database
// is the shape predictor's model (a ".dat" file of 68 landmarks), in memory
// or, for an offline database, at its path.

namespace Tessarine::Fwd {
class FaceTrackingHandler;
}

namespace Tessarine::FwdFX {

// A new handler for the face tracker (one reference).
Fwd::FaceTrackingHandler* NewDLibFaceTrackingHandler();
// Makes face trackers use it (main thread).
void InstallDLibFaceTracking();

} // namespace Tessarine::FwdFX
