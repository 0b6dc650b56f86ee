#pragma once
// The application's busy indication (the wait cursor of the dialog). The core marks the span of
// a long call with a BusyScope; a front end that shows something registers what to do.

using BusyHook = void (*)();

// Registers what begins and ends the busy indication; nullptr for either means nothing.
void SetBusyHooks(BusyHook begin, BusyHook end);

// Shows the busy indication for its lifetime, also when an exception passes through.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};
