#pragma once
// Which manifest item gives a spine entry its text. Any media type may stand in the spine when
// its item names a fallback; pictures, fonts and sounds give no text of their own.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct EpubBook;

// A media type of a document that is read as text (parameters after ';' and ASCII case ignored).
bool IsTextMediaType(std::u16string_view mediaType);

// A media type that never holds text: images other than SVG, audio, video, fonts.
bool IsBinaryMediaType(std::u16string_view mediaType);

// Follows the manifest's fallback chains, each item's chain at most kMaxFallbackLinks long, so
// that chains that loop or run on without end are cut short.
class SpineItems {
public:
    explicit SpineItems(const EpubBook& book) : book_(book) {}

    static constexpr std::size_t kBinary = static_cast<std::size_t>(-1);
    static constexpr std::size_t kMaxFallbackLinks = 64;

    // The manifest position whose file holds the text of the manifest item k: k itself, or the
    // first text item of its fallback chain; kBinary when the item is no text and nothing in its
    // chain is. An item without a media type, or of a type neither text nor binary without a
    // fallback, is read as it is.
    std::size_t TextItem(std::size_t k);

private:
    std::size_t FollowFallbacks(std::size_t k);

    const EpubBook& book_;
    std::unordered_map<std::u16string, std::size_t> firstPositions_;  // filled on first use
};
