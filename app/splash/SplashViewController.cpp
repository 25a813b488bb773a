/*
 * Builds and runs the splash screen. Loading makes a hidden logo container holding the
 * "splashscreen-finch" image, the star layers and the crown, plus a hidden title layer on the root
 * view. Layout centres logo and title as one block. Appearing plays the sound, fades both in,
 * starts the stars, queues the tint, crown and background animations, and queues the call to the
 * application delegate after kDuration. That queued call is keyed to this object and cancelled in
 * the destructor.
 */
#include "app/splash/SplashViewController.h"

#include "app/splash/SplashStars.h"
#include "app/splash/SplashViewControllerDelegate.h"
#include "app/splash/StarLayer.h"
#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/AffineTransform.h"
#include "kit/host/Application.h"
#include "kit/host/ApplicationDelegate.h"
#include "kit/layers/BasicAnimation.h"
#include "kit/views/View.h"
#include "ui/animation/VLAnimation.h"
#include "ui/images/Icons.h"
#include "ui/images/ImageTint.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"

#include <cmath>

namespace velmora {

namespace {

// The key the finish is queued under for this controller.
constexpr const char* kFinishKey = "splashDidFinish";

// Shared setup of the image layers: contents at the screen's scale, drawn centred in the layer's
// bounds.
std::shared_ptr<kit::Layer> imageLayer(const kit::ImagePtr& image) {
    auto layer = kit::Layer::make();
    layer->setContents(image);
    layer->setContentsScale(ScreenTraits::scale());
    layer->setContentsGravity(kit::ContentsGravity::Center);
    return layer;
}

} // namespace

// Drops any finish still queued for this controller, so a destroyed splash no longer tells the
// delegate it ended.
SplashViewController::~SplashViewController() {
    kit::cancelAllPerforms(this);
}

double SplashViewController::logoSize() {
    return ScreenTraits::isTablet() ? 256 : 128;
}

kit::Color SplashViewController::startBackgroundColor() {
    // fromHex gives an optional; it is dereferenced unchecked because the constant is a fixed
    // literal expected to parse.
    return *kit::Color::fromHex(kStartBackground);
}

kit::Color SplashViewController::startTintColor() {
    return *kit::Color::fromHex(kStartTint);
}

void SplashViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(startBackgroundColor());
    // The container must exist before the builders run, since logo, stars and crown are added to
    // its layer; it stays invisible until showLogo.
    logoContainer_ = std::make_shared<kit::View>();
    logoContainer_->layer()->setOpacity(0);
    view()->addSubview(logoContainer_);
    buildTitle();
    buildLogo();
    buildStars();
    buildCrown();
}

void SplashViewController::buildTitle() {
    const auto image =
        ImageTint::tintWithColor(Icons::bundleImageNamed("splashscreen-name"), startTintColor());
    titleLayer_ = imageLayer(image);
    // A missing image gives zero bounds, so layout then treats the title as 0 points high.
    titleLayer_->setBounds({{0, 0}, image ? image->size() : kit::Size{}});
    titleLayer_->setOpacity(0);
    view()->layer()->addSublayer(titleLayer_);
}

void SplashViewController::buildLogo() {
    moonfinchLogo_ =
        imageLayer(ImageTint::tintWithColor(Icons::bundleImageNamed("splashscreen-finch"), startTintColor()));
    logoContainer_->layer()->addSublayer(moonfinchLogo_);
}

void SplashViewController::buildStars() {
    for (const auto& frame : SplashStars::starFramesForLogoSize(logoSize())) {
        auto star = StarLayer::make();
        // The layer is given the frame's size and its centre as position, placing the square where
        // the frame says.
        star->setBounds({0, 0, frame.size.width, frame.size.height});
        star->setPosition({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
        logoContainer_->layer()->addSublayer(star);
        stars_.push_back(star);
    }
}

void SplashViewController::buildCrown() {
    const double side = logoSize();
    crown_ = imageLayer(Icons::bundleImageNamed("splashscreen-crown"));
    crown_->setBounds({0, 0, kCrownSide, kCrownSide});
    // Example: on a 128-point logo 49.92 and 45.056 round to (50, 45); on 256 points they round to
    // (100, 90).
    crown_->setPosition(
        {std::round(static_cast<float>(side * 39 / 100)), std::round(static_cast<float>(side * 35.2 / 100))});
    crown_->setTransform(kit::AffineTransform::rotation(kCrownRotation));
    crown_->setOpacity(0);
    logoContainer_->layer()->addSublayer(crown_);
}

void SplashViewController::viewDidLayoutSubviews() {
    kit::ViewController::viewDidLayoutSubviews();
    const kit::Size size = view()->bounds().size;
    const double side = logoSize();
    const double titleHeight = titleLayer_->bounds().size.height;
    // Logo, gap and title are centred as one block. Example: 800 high, side 128, title 40 and gap
    // 12 give top (800 − 180) / 2 = 310, and the title's centre lands at 310 + 128 + 12 + 20 =
    // 470.
    const double top = std::round((size.height - (side + titleHeight + kLogoTitleGap)) * 0.5);
    logoContainer_->setFrame({std::round((size.width - side) * 0.5), top, side, side});
    // Set again on each layout so the logo image keeps filling the container.
    moonfinchLogo_->setFrame(logoContainer_->layer()->bounds());
    titleLayer_->setPosition(
        {std::round(size.width * 0.5), top + side + kLogoTitleGap + std::round(titleHeight * 0.5)});
}

void SplashViewController::viewDidAppear(bool animated) {
    kit::ViewController::viewDidAppear(animated);
    // No sound manager registered means a silent splash; the animations run anyway.
    if (auto sounds = Services::soundManager()) sounds->playSplash();
    showLogo();
    for (const auto& star : stars_)
        star->shine();
    tintLogo();
    animateCrown();
    kit::ViewAnimationOptions options;
    options.duration = kTintDuration;
    options.delay = kTintDelay;
    // The near-white background turns into the theme's after the tint delay, in step with the logo
    // tint; a theme without a background colour leaves it as it is.
    kit::View::animate(options, [this] {
        if (auto background = StyleSheet::sharedInstance()->backgroundColor())
            view()->setBackgroundColor(*background);
    });
    // Queued last, counting kDuration from the moment the screen appeared.
    scheduleFinish();
}

void SplashViewController::viewDidDisappear(bool animated) {
    kit::ViewController::viewDidDisappear(animated);
    for (const auto& star : stars_)
        star->stopShining();
}

void SplashViewController::showLogo() {
    // One animation object serves both layers. Their model opacity is set to 1 first, so they stay
    // visible once the fade ends.
    auto fadeIn = kit::BasicAnimation::make("opacity", 0.0, 1.0, kit::Animation::kDefaultDuration);
    for (const auto& layer : {logoContainer_->layer(), titleLayer_}) {
        layer->setOpacity(1);
        layer->addAnimation(fadeIn);
    }
}

void SplashViewController::tintLogo() {
    tintLayerImage(moonfinchLogo_, "splashscreen-finch");
    tintLayerImage(titleLayer_, "splashscreen-name");
}

void SplashViewController::tintLayerImage(const std::shared_ptr<kit::Layer>& layer, const char* imageName) {
    // Animates contents toward the player 1 tinted image, starting kTintDelay from now. Forwards
    // fill and no removal keep the tinted image after the end, while the model contents stay the
    // start-tinted image.
    auto tinted = kit::BasicAnimation::make("contents");
    tinted->setToValue(
        ImageTint::tintWithColor(Icons::bundleImageNamed(imageName), StyleSheet::sharedInstance()->player1Color()));
    tinted->setBeginTime(kit::Clock::mediaTime() + kTintDelay);
    tinted->setDuration(kTintDuration);
    tinted->setFillMode(kit::FillMode::Forwards);
    tinted->setRemovedOnCompletion(false);
    layer->addAnimation(tinted);
}

void SplashViewController::animateCrown() {
    crown_->setOpacity(1);
    // The model opacity is set to 1 so the crown remains visible after its appearance animation,
    // which starts kCrownDelay later.
    crown_->addAnimation(VLAnimation::standardAppearanceAnimationAfterDelay(kCrownDelay));
}

void SplashViewController::scheduleFinish() {
    // The callback captures nothing and looks up the application delegate only when it fires. A
    // delegate that is not a SplashViewControllerDelegate is left untold.
    kit::performAfter(this, kFinishKey, kDuration, [] {
        auto delegate =
            std::dynamic_pointer_cast<SplashViewControllerDelegate>(kit::Application::sharedInstance().delegate());
        if (delegate) delegate->splashDidFinish();
    });
}

std::optional<TransitionInfo>
SplashViewController::willTransitionForward(bool incoming, double duration,
                                            const std::optional<TransitionInfo>&) {
    // Only the outgoing splash fades; as the incoming side it does nothing, and neither way passes
    // any information on.
    if (!incoming) kit::View::animate(duration, [this] { view()->setAlpha(0); });
    return std::nullopt;
}

} // namespace velmora
