#include "fwdfx/cloners/FwdCloneToParticles.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& CloneToParticlesAnswers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Rotation Mode", R::WIDGET_DROPDOWN, {{0, "Face Motion Direction"}, {1, "Spin"}}, {}},
        {"Rotation Affects Clones", R::WIDGET_CHECKBOX, {}, {}},
        {"Scale Affects Clones", R::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

} // namespace

FwdCloneToParticles::FwdCloneToParticles() : FwdSourceCloner("Clone To Particles")
{
    BindSceneNode(&m_node);
    AddIntProperty(kAttributes, "Node Spawn Mode", "1", &m_spawnMode);
    AddFloatProperty(kAttributes, "Num Clones", "5", &m_numClones);
    AddIntProperty(kAttributes, "Rotation Affects Clones", "1", &m_rotationAffectsClones);
    AddIntProperty(kAttributes, "Scale Affects Clones", "1", &m_scaleAffectsClones);
    AddIntProperty(kAttributes, "Colour Clones", "0", &m_colourClones);
    AddFloatProperty(kAttributes, "Clone Scale", "1", &m_cloneScale);
    AddFloatProperty(kAttributes, "Size Randomness", "0", &m_sizeRandomness);
    AddFloatProperty(kAttributes, "Luminance Randomness", "0", &m_luminanceRandomness);
    AddFloatProperty(kAttributes, "Rotation Stiffness", "0.1", &m_rotationStiffness);
    AddIntProperty(kAttributes, "Rotation Mode", "0", &m_rotationMode);
    AddFloatProperty(kAttributes, "Rotation Rate", "1.0", &m_rotationRate);
    AddFloatProperty(kAttributes, "Rotation Rate Randomness", "0.3", &m_rotationRateRandomness);
    AddFloatProperty(kAttributes, "Scale Stiffness", "0.1", &m_scaleStiffness);
    AddFloatProperty(kAttributes, "Particle Min Age", "0", &m_minAge);
    AddFloatProperty(kAttributes, "Particle Max Age", "1", &m_maxAge);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    SetName("Clone To Particles");
}

FwdCloneToParticles::~FwdCloneToParticles()
{
    BindSceneNode(nullptr);
}

void FwdCloneToParticles::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdSourceCloner::ApplyProperties(target);
    // Only a clone-to-particles node takes these values (its kind has a
    // factor of its own).
    Fwd::CloneToParticlesNode& node = FXBase::ApplyTargetOf<Fwd::CloneToParticlesNode>(target, m_node);
    ApplyCommon(node);
    node.m_rotationAffectsClones = m_rotationAffectsClones;
    node.m_scaleAffectsClones = m_scaleAffectsClones;
    node.m_rotationMode = m_rotationMode;
    BindEnvelope(kAttributes, "Num Clones", 0, &node.m_numClones);
    BindEnvelope(kAttributes, "Clone Scale", 0, &node.m_cloneScale);
    BindEnvelope(kAttributes, "Size Randomness", 0, &node.m_sizeRandomness);
    BindEnvelope(kAttributes, "Luminance Randomness", 0, &node.m_luminanceRandomness);
    BindEnvelope(kAttributes, "Rotation Stiffness", 0, &node.m_rotationStiffness);
    BindEnvelope(kAttributes, "Scale Stiffness", 0, &node.m_scaleStiffness);
    BindEnvelope(kAttributes, "Particle Min Age", 0, &node.m_minParticleAge);
    BindEnvelope(kAttributes, "Particle Max Age", 0, &node.m_maxParticleAge);
    BindEnvelope(kAttributes, "Rotation Rate", 0, &node.m_rotationRate);
    BindEnvelope(kAttributes, "Rotation Rate Randomness", 0, &node.m_rotationRateRandomness);
}

bool FwdCloneToParticles::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeWith(request, CloneToParticlesAnswers());
}

} // namespace Tessarine::FwdFX
