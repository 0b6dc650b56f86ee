#pragma once
// The dialogs' process-wide choice of conversion mode: set by the Convert command from the radio
// pair before each conversion, and handed down as a value. Nothing below the front ends sees it.

#include "chapter/ConversionMode.h"

extern ConversionModeValue ConversionMode;
