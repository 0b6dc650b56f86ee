#pragma once
// The application's busy indication (the wait cursor of the dialog). The core marks the span of
// a long call with a BusyScope; a front end that shows something registers what to do.

using BusyHook = void (*)();

// Registers what begins and ends the busy indication; nullptr for either means nothing. The
// hooks run only for scopes on the thread that registers them (a dialog's cursor belongs to its
// thread): scopes on the conversion's worker threads show nothing of their own.
void SetBusyHooks(BusyHook begin, BusyHook end);

// Shows the busy indication for its lifetime, also when an exception passes through.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    BusyHook end_ = nullptr;
};
