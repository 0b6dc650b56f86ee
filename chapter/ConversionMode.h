#pragma once
// How chapter markup becomes text: the program's own scanner alone, or the HTML engine with the
// scanner as fallback. The values are those the dialog's radio pair stores.

enum ConversionModeValue : int { AccuracyFirst = 0, SpeedFirst = 1 };

// The one process-wide choice: set by a front end before each conversion, read by the chapter loop.
extern ConversionModeValue ConversionMode;
