/*
 * Defines the shared mode, constant-initialized so that even static constructors already read
 * AccuracyFirst.
 */
#include "chapter/ConversionMode.h"

ConversionModeValue ConversionMode = AccuracyFirst;
