/*
 * Declares two byte arrays with separate sizes, since sizeof cannot measure arrays of unknown
 * bound.
 */
#pragma once

namespace Tessarine::FXApplication {

extern const unsigned char kLoadingPicture1[];
extern const unsigned int kLoadingPicture1Size;
extern const unsigned char kLoadingPicture2[];
extern const unsigned int kLoadingPicture2Size;

} // namespace Tessarine::FXApplication
