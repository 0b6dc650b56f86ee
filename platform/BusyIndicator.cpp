#include "platform/BusyIndicator.h"

namespace {
// One pair per process: being busy is the application's state, not a window's.
BusyHook g_begin = nullptr;
BusyHook g_end = nullptr;
}  // namespace

void SetBusyHooks(BusyHook begin, BusyHook end) {
    g_begin = begin;
    g_end = end;
}

BusyScope::BusyScope() {
    if (g_begin) g_begin();
}

BusyScope::~BusyScope() {
    if (g_end) g_end();
}
