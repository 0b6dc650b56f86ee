#include "platform/BusyIndicator.h"

#include <thread>

namespace {
// One pair per process: being busy is the application's state, not a window's. Set before any
// conversion starts its threads.
BusyHook g_begin = nullptr;
BusyHook g_end = nullptr;
std::thread::id g_owner;
}  // namespace

void SetBusyHooks(BusyHook begin, BusyHook end) {
    g_begin = begin;
    g_end = end;
    g_owner = std::this_thread::get_id();
}

BusyScope::BusyScope() {
    if (std::this_thread::get_id() != g_owner) return;
    end_ = g_end;
    if (g_begin) g_begin();
}

BusyScope::~BusyScope() {
    if (end_) end_();
}
