#include "html/InternalSubset.h"

#include <unordered_map>
#include <vector>

#include "text/Ascii.h"
#include "text/Utf.h"

namespace {

enum class EntityKind {
    Internal,
    External,  // SYSTEM or PUBLIC: never fetched
    Unparsed,  // external with NDATA: data for some other program, which no reference may name
};

struct Entity {
    std::string value;  // character references already replaced, as XML does at declaration
    EntityKind kind = EntityKind::Internal;
};

using EntityTable = std::unordered_map<std::string_view, Entity>;

// A reading position over the subset with the few moves its grammar needs.
struct Reader {
    std::string_view s;
    std::size_t i = 0;

    bool At(std::string_view word) const { return s.compare(i, word.size(), word) == 0; }
    bool AtEnd() const { return i >= s.size(); }
    void SkipSpace() {
        while (i < s.size() && IsXmlSpace(s[i])) ++i;
    }
    // Moves past the next occurrence of end; false when there is none.
    bool SkipPast(std::string_view end) {
        std::size_t at = s.find(end, i);
        if (at == std::string_view::npos) return false;
        i = at + end.size();
        return true;
    }
    // Moves past the '>' that closes a declaration, quoted literals skipped.
    bool SkipDeclaration() {
        while (i < s.size() && s[i] != '>') {
            char c = s[i++];
            if ((c == '"' || c == '\'') && !SkipPast(std::string_view(&c, 1))) return false;
        }
        return i++ < s.size();
    }
    std::string_view Name() {
        std::size_t start = i;
        while (i < s.size() && !IsXmlSpace(s[i]) && s[i] != '>' && s[i] != '"' && s[i] != '\'') ++i;
        return s.substr(start, i - start);
    }
    bool Literal(std::string_view& value) {
        if (AtEnd() || (s[i] != '"' && s[i] != '\'')) return false;
        char quote = s[i++];
        std::size_t end = s.find(quote, i);
        if (end == std::string_view::npos) return false;
        value = s.substr(i, end - i);
        i = end + 1;
        return true;
    }
};

// The value of "&#...;" at text[at]; the position after the ';' in end. False when it is none.
bool CharacterReference(std::string_view text, std::size_t at, char32_t& cp, std::size_t& end) {
    if (text.compare(at, 2, "&#") != 0) return false;
    bool hex = at + 2 < text.size() && text[at + 2] == 'x';
    std::size_t i = at + (hex ? 3 : 2);
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] != ';'; ++i, ++digits) {
        int d = hex ? HexValue(text[i]) : (IsAsciiDigit(text[i]) ? text[i] - '0' : -1);
        if (d < 0 || digits >= 8) return false;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    if (i == text.size() || digits == 0 || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    cp = value;
    end = i + 1;
    return true;
}

// An entity value with its character references replaced; false at a parameter entity reference,
// which the internal subset does not allow inside a value.
bool DeclaredValue(std::string_view literal, std::string& value) {
    for (std::size_t i = 0; i < literal.size();) {
        char32_t cp;
        std::size_t end;
        if (literal[i] == '%') return false;
        if (literal[i] == '&' && CharacterReference(literal, i, cp, end)) {
            std::u16string unit;
            AppendCodePoint(unit, cp);
            value += Utf16ToUtf8(unit);
            i = end;
        } else {
            value += literal[i++];
        }
    }
    return true;
}

// One <!ENTITY ...> after its keyword. The first declaration of a name is the binding one.
bool ReadEntityDeclaration(Reader& r, EntityTable& entities) {
    r.SkipSpace();
    if (r.At("%")) return r.SkipDeclaration();  // a parameter entity: nothing of the page uses it
    std::string_view name = r.Name();
    r.SkipSpace();
    Entity entity;
    std::string_view literal;
    if (r.Literal(literal)) {
        if (!DeclaredValue(literal, entity.value)) return false;
    } else {
        r.Name();  // SYSTEM or PUBLIC, then one or two quoted identifiers
        for (int i = 0; i < 2; ++i) {
            r.SkipSpace();
            if (!r.Literal(literal)) break;
        }
        r.SkipSpace();
        entity.kind = r.At("NDATA") ? EntityKind::Unparsed : EntityKind::External;
    }
    if (!r.SkipDeclaration() || name.empty()) return false;
    entities.emplace(name, std::move(entity));
    return true;
}

// The internal subset's entities; where the page after the declaration begins in bodyStart.
// False when the subset cannot be read within the rules above.
bool ReadInternalSubset(std::string_view page, EntityTable& entities, std::size_t& bodyStart, bool& present) {
    Reader r{page};
    present = false;
    while (true) {  // the prolog: XML declaration, comments, processing instructions
        r.SkipSpace();
        if (r.At("<?")) {
            if (!r.SkipPast("?>")) return true;
        } else if (r.At("<!--")) {
            if (!r.SkipPast("-->")) return true;
        } else {
            break;
        }
    }
    if (!r.At("<!DOCTYPE")) return true;
    r.i += 9;
    while (!r.AtEnd() && r.s[r.i] != '[' && r.s[r.i] != '>') {
        std::string_view literal;
        if (!r.Literal(literal)) ++r.i;
    }
    if (r.AtEnd() || r.s[r.i] == '>') return true;
    ++r.i;
    present = true;
    while (true) {
        r.SkipSpace();
        if (r.AtEnd() || r.At("%")) return false;
        if (r.At("]")) {
            ++r.i;
            r.SkipSpace();
            if (!r.At(">")) return false;
            bodyStart = r.i + 1;
            return true;
        }
        bool ok = false;
        if (r.At("<!--")) {
            ok = r.SkipPast("-->");
        } else if (r.At("<?")) {
            ok = r.SkipPast("?>");
        } else if (r.At("<!ENTITY")) {
            r.i += 8;
            ok = ReadEntityDeclaration(r, entities);
        } else if (r.At("<!")) {
            ok = r.SkipDeclaration();  // element, attribute list and notation declarations
        }
        if (!ok) return false;
    }
}

class Expander {
public:
    Expander(const EntityTable& entities, std::size_t maxSize) : entities_(entities), maxSize_(maxSize) {}

    // Appends text with every declared reference replaced; false when a bound is hit or a
    // reference is one that an XML parser refuses.
    bool Expand(std::string_view text, std::string& out) {
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t next = text.find_first_of(Stops(), i);
            if (next == std::string_view::npos) next = text.size();
            out.append(text, i, next - i);
            if (out.size() > maxSize_) return false;
            i = next;
            if (i == text.size()) break;
            if (text[i] == '<' && !inTag_) {
                i = CopySection(text, i, out);
                if (out.size() > maxSize_) return false;
                continue;
            }
            if (text[i] != '&') {
                FollowTag(text[i]);
                out += text[i++];
                continue;
            }
            std::size_t semicolon = text.substr(0, i + 1 + kMaxNameLength).find(';', i + 1);
            std::string_view name =
                semicolon == std::string_view::npos ? std::string_view() : text.substr(i + 1, semicolon - i - 1);
            auto entity = name.empty() ? entities_.end() : entities_.find(name);
            if (entity == entities_.end()) {
                out += text[i++];
                continue;
            }
            if (!ExpandEntity(entity->first, entity->second, out)) return false;
            i = semicolon + 1;
        }
        return out.size() <= maxSize_;
    }

private:
    // Longer names are no references to look up: keeps a page of '&' without ';' linear.
    static constexpr std::size_t kMaxNameLength = 256;

    // The characters that matter next. In content: references and markup. In a tag, where a
    // reference can only be part of an attribute value: references and what ends a value or the
    // tag; the replacement text of a reference made there is all data.
    std::string_view Stops() const {
        if (!inTag_) return "&<";
        return open_.size() > tagLevel_ ? "&" : "&>\"'";
    }

    void FollowTag(char c) {
        if (quote_ != 0) {
            if (c == quote_) quote_ = 0;
        } else if (c == '>') {
            inTag_ = false;
        } else if (c == '"' || c == '\'') {
            quote_ = c;
        }
    }

    bool ExpandEntity(std::string_view name, const Entity& entity, std::string& out) {
        // Every reference counts, those that yield nothing too: written many times over in an
        // entity that is itself named many times, they would still take unbounded time.
        if (++references_ > kMaxEntityReferences || open_.size() >= kMaxEntityDepth) return false;
        // An external entity is not fetched: in content its reference yields nothing, as in a
        // browser that does not load it. In an attribute value, or naming an unparsed entity, a
        // reference is an error that an XML parser stops at.
        if (entity.kind != EntityKind::Internal) return entity.kind == EntityKind::External && !inTag_;
        for (std::string_view opened : open_)
            if (opened == name) return false;  // an entity that refers to itself
        open_.push_back(name);
        bool ok = Expand(entity.value, out) && out.size() <= maxSize_;
        open_.pop_back();
        return ok;
    }

    // Copies a comment, CDATA section or processing instruction whole (its references are no
    // references), or else the '<' alone, which opens a tag; the position after what was copied.
    std::size_t CopySection(std::string_view text, std::size_t at, std::string& out) {
        for (auto [open, close] : {std::pair{"<!--", "-->"}, std::pair{"<![CDATA[", "]]>"}, std::pair{"<?", "?>"}}) {
            if (text.compare(at, std::string_view(open).size(), open) != 0) continue;
            std::size_t end = text.find(close, at);
            end = end == std::string_view::npos ? text.size() : end + std::string_view(close).size();
            out.append(text, at, end - at);
            return end;
        }
        out += '<';
        inTag_ = true;
        quote_ = 0;
        tagLevel_ = open_.size();
        return at + 1;
    }

    const EntityTable& entities_;
    std::size_t maxSize_;
    std::size_t references_ = 0;
    std::vector<std::string_view> open_;
    bool inTag_ = false;
    char quote_ = 0;            // the quote of the attribute value the text is in, if any
    std::size_t tagLevel_ = 0;  // how many entities were open where the tag began
};

}  // namespace

EntityExpansion ExpandInternalEntities(std::string_view utf8, std::string& expanded) {
    EntityTable entities;
    std::size_t bodyStart = 0;
    bool present = false;
    if (!ReadInternalSubset(utf8, entities, bodyStart, present))
        return present ? EntityExpansion::Refused : EntityExpansion::None;
    if (!present || entities.empty()) return EntityExpansion::None;
    expanded.assign(utf8.substr(0, bodyStart));
    Expander expander(entities, utf8.size() + kMaxEntityGrowth);
    return expander.Expand(utf8.substr(bodyStart), expanded) ? EntityExpansion::Expanded : EntityExpansion::Refused;
}
