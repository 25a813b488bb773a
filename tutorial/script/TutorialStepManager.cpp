/*
 * Moves a (step, sub-step) cursor over the steps listed in the bundle's tutorial index. Setting a
 * step index builds that step afresh and then resets the sub-step to 0, so every move into a step
 * reloads its board from its file. Forward and backward moves both go through the two setters. The
 * setters leave currentStep_ or currentSubStep_ null whenever an index falls outside the script.
 */
#include "tutorial/script/TutorialStepManager.h"

#include "kit/formats/PropertyList.h"
#include "kit/foundation/Log.h"

namespace velmora {

namespace {

// Both failures log and return an empty list, so the manager then holds no step and stepsCount()
// is 0.
kit::Array readIndex(const kit::Bundle& bundle) {
    const auto path = bundle.pathForResource("index", "plist", "tutorial");
    if (!path) {
        kit::logError("The tutorial index is missing");
        return {};
    }
    auto index = kit::PropertyList::readFile(*path);
    if (!index || !index->isArray()) {
        kit::logError("The tutorial index is not a list of steps");
        return {};
    }
    return index->asArray();
}

} // namespace

TutorialStepManager::TutorialStepManager(bool fromSettings, const kit::Bundle& bundle)
    : fromSettings_(fromSettings)
    , bundle_(bundle)
    , steps_(readIndex(bundle)) {
    setCurrentStepIndex(0);
}

void TutorialStepManager::setCurrentStepIndex(std::uint64_t index) {
    currentStepIndex_ = index;
    currentStep_ = index < steps_.size()
                       ? std::make_shared<TutorialStep>(steps_[index], index, fromSettings_, bundle_)
                       : nullptr;
    setCurrentSubStepIndex(0);
}

void TutorialStepManager::setCurrentSubStepIndex(std::uint64_t index) {
    currentSubStepIndex_ = index;
    // subStepsCount() is 0 without a current step, which also guards the dereference of
    // currentStep_.
    currentSubStep_ = index < subStepsCount() ? currentStep_->subSteps()[index] : nullptr;
}

bool TutorialStepManager::currentSubStepCompleted() {
    if (isLastSubStep()) {
        if (isLastStep()) return true;
        setCurrentStepIndex(currentStepIndex_ + 1);
        return false;
    }
    setCurrentSubStepIndex(currentSubStepIndex_ + 1);
    return false;
}

void TutorialStepManager::decreaseSubStep() {
    // Keeps stepping back while the beat it lands on plays itself, so the user ends on a beat that
    // waits for them. It stops at (0, 0) or on an empty beat.
    while (currentSubStepIndex_ > 0 || currentStepIndex_ > 0) {
        stepBackOnce();
        if (!currentSubStep_ || !currentSubStep_->animatePlay()) return;
    }
}

// Called only past (0, 0). From sub-step 0 it enters the previous step at its last beat; if that
// step has none, the cursor stays at sub-step 0 with no beat.
void TutorialStepManager::stepBackOnce() {
    if (currentSubStepIndex_ > 0) {
        setCurrentSubStepIndex(currentSubStepIndex_ - 1);
        return;
    }
    setCurrentStepIndex(currentStepIndex_ - 1);
    if (subStepsCount() > 0) setCurrentSubStepIndex(subStepsCount() - 1);
}

} // namespace velmora
