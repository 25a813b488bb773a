#pragma once

namespace kit {

class Application;

/// The program's answers to the application's life events; every hook is optional.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    /// The program starts: build the window and the first screen here.
    virtual bool didFinishLaunching(Application&) { return true; }
    virtual void willEnterForeground(Application&) {}
    virtual void didBecomeActive(Application&) {}
    virtual void willResignActive(Application&) {}
    virtual void didEnterBackground(Application&) {}
};

} // namespace kit
