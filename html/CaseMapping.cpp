#include "html/CaseMapping.h"

#include <stdexcept>

#include "text/Utf.h"

namespace {

// wchar_t is 32 bits signed on Linux and 16 bits unsigned on Windows: widen before the range test.
char16_t Mapped(char16_t c, wchar_t to) {
    const long long wide = to;
    return IsSurrogate(c) || wide < 0 || wide > 0xFFFF ? c : static_cast<char16_t>(to);
}

}  // namespace

CaseMapping::CaseMapping() {
    try {
        locale_ = std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
        locale_ = std::locale::classic();
    }
    ctype_ = &std::use_facet<std::ctype<wchar_t>>(locale_);
}

std::u16string CaseMapping::Transform(std::u16string_view text, TextTransform transform, char16_t before) const {
    std::u16string out(text);
    bool wordStart = !IsLetterOrDigit(before);
    for (char16_t& c : out) {
        bool upper = transform == TextTransform::Uppercase || (transform == TextTransform::Capitalize && wordStart);
        if (upper) c = Upper(c);
        else if (transform == TextTransform::Lowercase) c = Lower(c);
        // An apostrophe inside a word ("o'neil") does not start a new one.
        if (c != u'\'' && c != 0x2019) wordStart = !IsLetterOrDigit(c);
    }
    return out;
}

char16_t CaseMapping::Upper(char16_t c) const { return Mapped(c, ctype_->toupper(static_cast<wchar_t>(c))); }

char16_t CaseMapping::Lower(char16_t c) const { return Mapped(c, ctype_->tolower(static_cast<wchar_t>(c))); }

bool CaseMapping::IsLetterOrDigit(char16_t c) const {
    return c != 0 && !IsSurrogate(c) && ctype_->is(std::ctype_base::alnum, static_cast<wchar_t>(c));
}
