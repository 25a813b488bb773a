#pragma once

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Value.h"
#include "tutorial/script/TutorialStep.h"

#include <cstdint>
#include <memory>

namespace velmora {

/// The cursor over the tutorial script (step, sub-step), read from the bundle's "tutorial/index".
/// An index that is missing or empty holds no step; a step without sub-steps has no current sub-step:
/// callers end the tutorial there.
class TutorialStepManager {
public:
    /// Reads the index and stands on sub-step 0 of step 0.
    explicit TutorialStepManager(bool fromSettings, const kit::Bundle& bundle = kit::Bundle::sharedInstance());

    bool fromSettings() const { return fromSettings_; }
    const kit::Array& steps() const { return steps_; }
    std::uint64_t stepsCount() const { return steps_.size(); }
    std::uint64_t currentStepIndex() const { return currentStepIndex_; }
    /// Builds the step at that index afresh (its board as its file gives it) and goes to its sub-step 0.
    void setCurrentStepIndex(std::uint64_t index);
    const std::shared_ptr<TutorialStep>& currentStep() const { return currentStep_; }
    std::uint64_t subStepsCount() const { return currentStep_ ? currentStep_->subSteps().size() : 0; }
    std::uint64_t currentSubStepIndex() const { return currentSubStepIndex_; }
    void setCurrentSubStepIndex(std::uint64_t index);
    const std::shared_ptr<TutorialSubStep>& currentSubStep() const { return currentSubStep_; }

    bool isLastStep() const { return currentStepIndex_ + 1 >= stepsCount(); }
    bool isLastSubStep() const { return currentSubStepIndex_ + 1 >= subStepsCount(); }

    /// Forward one beat; answers YES when the last beat of the last step was finished (the cursor then
    /// stays).
    bool currentSubStepCompleted();
    /// Back one beat, past beats with a scripted play, but never before the very first one.
    void decreaseSubStep();

private:
    void stepBackOnce();

    bool fromSettings_;
    const kit::Bundle& bundle_;
    kit::Array steps_;
    std::uint64_t currentStepIndex_ = 0;
    std::shared_ptr<TutorialStep> currentStep_;
    std::uint64_t currentSubStepIndex_ = 0;
    std::shared_ptr<TutorialSubStep> currentSubStep_;
};

} // namespace velmora
