#pragma once

namespace kit {

/// A pacing curve: a cubic Bézier from (0, 0) to (1, 1) that maps elapsed fraction to progress.
class TimingFunction {
public:
    /// The named curves of the platform.
    static TimingFunction linear();
    static TimingFunction easeIn();
    static TimingFunction easeOut();
    static TimingFunction easeInEaseOut();
    /// The curve used where none is named (a gentle ease out, unlike easeInEaseOut).
    static TimingFunction defaultCurve();
    /// A curve through the control points (x1, y1) and (x2, y2); the x values are clamped to 0...1.
    static TimingFunction cubic(double x1, double y1, double x2, double y2);

    TimingFunction()
        : TimingFunction(linear()) {}

    /// Progress at the elapsed fraction x (clamped to 0...1 first).
    double evaluate(double x) const;

    double x1() const { return x1_; }
    double y1() const { return y1_; }
    double x2() const { return x2_; }
    double y2() const { return y2_; }

    bool operator==(const TimingFunction&) const = default;

private:
    TimingFunction(double x1, double y1, double x2, double y2)
        : x1_(x1)
        , y1_(y1)
        , x2_(x2)
        , y2_(y2) {}

    double x1_, y1_, x2_, y2_;
};

} // namespace kit
