#pragma once
// How chapter markup becomes text: the program's own scanner alone, or the HTML engine with the
// scanner as fallback. The values are those the dialog's radio pair stores. The conversion is
// told the mode with each call; only the dialogs keep a process-wide choice (frontend/).

enum ConversionModeValue : int { AccuracyFirst = 0, SpeedFirst = 1 };
