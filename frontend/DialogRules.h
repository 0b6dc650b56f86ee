#pragma once
// The rules that every front end of the converter follows, whatever toolkit shows them: the
// target proposed for a book, the mode a book's size pre-selects; the texts the user is told are
// in frontend/DialogTexts.h.

#include <cstdint>
#include <string>
#include <string_view>

#include "chapter/ConversionMode.h"

// Books of this size or more pre-select the speed-first path.
inline constexpr std::uint64_t kSpeedFirstMinBytes = 1'048'576;

// The mode pre-selected for a book of this many bytes.
ConversionModeValue PreselectedMode(std::uint64_t bookBytes);

// The target proposed for a book: a final ".epub" (any case of A to Z) becomes ".txt"; any
// other path gets ".txt" appended.
std::u16string DeriveTargetPath(std::u16string_view source);
