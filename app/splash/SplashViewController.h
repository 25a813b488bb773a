#pragma once

#include "kit/graphics/Color.h"
#include "kit/views/ViewController.h"
#include "ui/screens/VLViewControllerTransitionProtocol.h"

#include <memory>
#include <vector>

namespace kit {
class Layer;
class View;
} // namespace kit

namespace velmora {

class StarLayer;

/// The first screen of every run: the maker's logo with twinkling stars and a popping crown, the
/// game's name below, both turning from a fixed dark blue into the theme's player 1 colour while the
/// near-white background turns into the theme's; after 3 s it tells the application delegate.
class SplashViewController : public kit::ViewController, public VLViewControllerTransitionProtocol {
public:
    static constexpr double kLogoTitleGap = 12;
    static constexpr double kCrownSide = 48;
    static constexpr double kCrownRotation = -0.35;
    static constexpr double kTintDelay = 1.0;
    static constexpr double kTintDuration = 0.4;
    static constexpr double kCrownDelay = 1.65;
    static constexpr double kDuration = 3.0;
    static constexpr const char* kStartBackground = "#FAFAFA";
    static constexpr const char* kStartTint = "#25334c";

    ~SplashViewController() override;

    /// 256 points on the tablet, 128 otherwise.
    static double logoSize();
    static kit::Color startBackgroundColor();
    static kit::Color startTintColor();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    /// Gone from the screen, the stars stop twinkling.
    void viewDidDisappear(bool animated) override;

    void showLogo();
    void tintLogo();
    void animateCrown();

    /// Leaving, the whole view fades out over the transition; no information either way.
    std::optional<TransitionInfo> willTransitionForward(bool incoming, double duration,
                                                        const std::optional<TransitionInfo>& info) override;

    const std::shared_ptr<kit::View>& logoContainer() const { return logoContainer_; }
    const std::shared_ptr<kit::Layer>& titleLayer() const { return titleLayer_; }
    const std::shared_ptr<kit::Layer>& moonfinchLogo() const { return moonfinchLogo_; }
    const std::vector<std::shared_ptr<StarLayer>>& stars() const { return stars_; }
    const std::shared_ptr<kit::Layer>& crown() const { return crown_; }

private:
    void buildTitle();
    void buildLogo();
    void buildStars();
    void buildCrown();
    void tintLayerImage(const std::shared_ptr<kit::Layer>& layer, const char* imageName);
    void scheduleFinish();

    std::shared_ptr<kit::View> logoContainer_;
    std::shared_ptr<kit::Layer> titleLayer_;
    std::shared_ptr<kit::Layer> moonfinchLogo_;
    std::vector<std::shared_ptr<StarLayer>> stars_;
    std::shared_ptr<kit::Layer> crown_;
};

} // namespace velmora
