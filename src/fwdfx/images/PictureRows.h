#pragma once
// The property rows the picture node types share: the video timing and
// texture-animation pages of image planes, 2D images and drop shadows, and
// the crop of planes and 2D images, each driving or copied into the
// run-time member of the same name.

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

inline constexpr const char* kPictureVideo = "Video";
inline constexpr const char* kPictureAnimation = "Texture Animation";
inline constexpr const char* kPictureCrop = "Crop";

// Owner: the node type's kept values where its other rows keep some (the
// rows of one table share it).
template <class N, class Owner = FXBase::NoOwner>
inline constexpr FXBase::PropertyRow<N, Owner> kPictureTimingRows[6] = {
        FXBase::PropertyRow<N, Owner>{kPictureVideo, "Frame Offset", "0.0"}.Drives(&N::m_frameOffset),
        FXBase::PropertyRow<N, Owner>{kPictureVideo, "Frame Rate", "25.0"}.Drives(&N::m_frameRate),
        FXBase::PropertyRow<N, Owner>{kPictureVideo, "Loop End Frame", "1000.0"}.Drives(&N::m_loopEndFrame),
        FXBase::PropertyRow<N, Owner>{kPictureAnimation, "Is Texture Animation Page", "0"}
                .Copies(&N::m_textureAnimationPage)
                .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
        FXBase::PropertyRow<N, Owner>{kPictureAnimation, "Num Frames X", "1"}.Copies(&N::m_framesX),
        FXBase::PropertyRow<N, Owner>{kPictureAnimation, "Num Frames Y", "1"}.Copies(&N::m_framesY),
};

template <class N>
inline constexpr FXBase::PropertyRow<N> kPictureCropRows[4] = {
        FXBase::PropertyRow<N>{kPictureCrop, "Crop Left", "0"}.Drives(&N::m_cropLeft),
        FXBase::PropertyRow<N>{kPictureCrop, "Crop Right", "1"}.Drives(&N::m_cropRight),
        FXBase::PropertyRow<N>{kPictureCrop, "Crop Top", "0"}.Drives(&N::m_cropTop),
        FXBase::PropertyRow<N>{kPictureCrop, "Crop Bottom", "1"}.Drives(&N::m_cropBottom),
};

// How an image plane or a 2D image scales itself to its picture's aspect.
inline constexpr FXBase::PropertyChoice kAspectScalingModes[] = {
        {0, "Disabled"}, {1, "Scale X"}, {2, "Scale Y"}, {3, "Larger"}, {4, "Smaller"}};

} // namespace Tessarine::FwdFX
