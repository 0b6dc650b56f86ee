#include "platform/BusyIndicator.h"

namespace {
// Like the application's wait cursor on Windows, one per process.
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
