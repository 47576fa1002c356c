#pragma once
// "Film Grading": radial blur, chromatic aberration, tone curve, vignette
// and grain of the run-time FilmGradingPostProcess.

#include "fwd/postfx/FilmGradingPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdFilmGradingPostProcess : public FwdBasePostProcessNode {
public:
    FwdFilmGradingPostProcess();
    ~FwdFilmGradingPostProcess() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FilmGradingPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::FilmGradingPostProcess m_node;
};

} // namespace Tessarine::FwdFX
