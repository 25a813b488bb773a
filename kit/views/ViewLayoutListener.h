#pragma once

namespace kit {

class View;

/// Hears a view's layout passes: right before and right after its `layoutSubviews`.
class ViewLayoutListener {
public:
    virtual ~ViewLayoutListener() = default;
    virtual void viewWillLayoutSubviews(View&) {}
    virtual void viewDidLayoutSubviews(View&) {}
};

} // namespace kit
