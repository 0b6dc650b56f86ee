/*
 * Defines the one conversion mode the dialogs share, accuracy-first until set.
 */
#include "frontend/ConversionMode.h"

ConversionModeValue ConversionMode = AccuracyFirst;
