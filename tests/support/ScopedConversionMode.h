#pragma once
// A guard for the dialogs' process-wide ConversionMode, for the tests of the front ends that set it.

#include "frontend/ConversionMode.h"

// Sets ConversionMode for the guard's lifetime; the old value comes back afterwards.
class ScopedConversionMode {
public:
    explicit ScopedConversionMode(ConversionModeValue mode) : old_(ConversionMode) { ConversionMode = mode; }
    ~ScopedConversionMode() { ConversionMode = old_; }
    ScopedConversionMode(const ScopedConversionMode&) = delete;
    ScopedConversionMode& operator=(const ScopedConversionMode&) = delete;

private:
    ConversionModeValue old_;
};
