// The style-sheet reader and selector matching on their own: what a sheet turns into, which
// elements a selector picks, and which declaration wins the cascade.

#include "html/StyleSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/HtmlTree.h"
#include "html/StyleCascade.h"
#include "support/TestFiles.h"

namespace {

// "type#id.class.class > type" etc. written back from the parsed selector, with its specificity.
std::string Spelled(const CssSelector& selector) {
    // The result is compared as text, so a wrong compound, combinator or specificity shows up
    // directly in the failure message.
    std::string out;
    for (std::size_t k = 0; k < selector.compounds.size(); ++k) {
        // combinators[k - 1] stands between compounds k - 1 and k, so there is one fewer
        // combinator than compounds. Whatever is not u'>' is written as the descendant space.
        if (k > 0) out += selector.combinators[k - 1] == u'>' ? " > " : " ";
        const CssCompound& c = selector.compounds[k];
        // A compound without a type is written with a star, so ".note" comes back as "*.note" and
        // cannot be told from "*.note" in the sheet.
        out += c.type.empty() ? "*" : U8(c.type);
        if (!c.id.empty()) out += "#" + U8(c.id);
        for (const std::u16string& name : c.classes) out += "." + U8(name);
    }
    // The ids are counted from bit 16 up, the classes in bits 8 to 15 and the types in the low 8
    // bits. "DIV.a.b > span#x" has one id, two classes and two types: 0x10202, written as "1,2,2".
    return out + " " + std::to_string(selector.specificity >> 16) + "," +
           std::to_string((selector.specificity >> 8) & 0xFF) + "," + std::to_string(selector.specificity & 0xFF);
}

// Joins the declarations with "; " in the order they are stored and marks an important one with
// "!".
std::string Spelled(const std::vector<CssDeclaration>& declarations) {
    std::string out;
    // Indexed by the numeric value of CssProperty, so the names must stand in the order of its
    // enumerators. A property added there needs its name here too, or the index runs past the end.
    static const char* const kNames[] = {"display", "white-space", "text-transform", "visibility", "float", "position"};
    for (const CssDeclaration& d : declarations)
        out += std::string(out.empty() ? "" : "; ") + kNames[static_cast<int>(d.property)] + ":" + U8(d.value) +
               (d.important ? "!" : "");
    return out;
}

// The whole list of rules is compared, so a rule that should have been skipped fails the test just
// as a missing one does. A selector list gives one rule for each selector, all with the same
// declarations.
TEST(StyleSheet, ReadsTheSupportedRulesAndSkipsTheRest) {
    struct Case {
        const char* sheet;
        std::vector<std::string> rules;  // selector, specificity, then " | " and the declarations
    };
    // Property names and keywords come out in lower case, while type names keep the sheet's
    // spelling: "DIV" stays, "Block" becomes "block". A rule left with no usable declaration
    // disappears, as "p { color: red }" does, but a last rule whose brace is never closed still
    // counts.
    const Case cases[] = {
        {"p { display: none }", {"p 0,0,1 | display:none"}},
        {"DIV.a.b > span#x{DISPLAY:Block!important;color:red}", {"DIV.a.b > span#x 1,2,2 | display:block!"}},
        {"h1, .note { text-transform: uppercase; visibility: hidden }",
         {"h1 0,0,1 | text-transform:uppercase; visibility:hidden",
          "*.note 0,1,0 | text-transform:uppercase; visibility:hidden"}},
        {"* { white-space: pre } ul  li { float: left; position: absolute }",
         {"* 0,0,0 | white-space:pre", "ul li 0,0,2 | float:left; position:absolute"}},
        // Unsupported selectors, at-rules, unknown properties and invalid values give no rule;
        // the rest of the sheet is still read.
        {"a:hover { display: none } p + p { display: none } [title] { display: none } b { display: block }",
         {"b 0,0,1 | display:block"}},
        {"@media print { p { display: none } } i { display: inline }", {"i 0,0,1 | display:inline"}},
        {"p { color: red } q { display: sideways } s { display: none", {"s 0,0,1 | display:none"}},
        {"/* p { display: none } */ em { display: none }", {"em 0,0,1 | display:none"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<CssRule> rules;
        ParseCssRules(U16(c.sheet), rules);
        std::vector<std::string> spelled;
        for (const CssRule& rule : rules)
            spelled.push_back(Spelled(rule.selector) + " | " + Spelled(rule.declarations));
        EXPECT_EQ(spelled, c.rules) << c.sheet;
    }
}

// The element with the given id attribute.
MarkupNodeId ById(const MarkupTree& tree, std::u16string_view id) {
    // Takes the first match in node order. When there is none it records a failure and returns
    // node 0, so the caller carries on with a real index and the result alone does not tell that
    // the search failed.
    for (MarkupNodeId n = 0; n < tree.nodes.size(); ++n) {
        std::u16string_view value;
        if (!tree.nodes[n].isText && FindAttribute(tree, n, u"id", value) && value == id) return n;
    }
    ADD_FAILURE() << "no element " << U8(id);
    return 0;
}

// The span s1 sits in a p and s2 in a section, so "div > span" finds neither although "div span"
// finds both. The span s3 lies outside the div, directly in the body, which is why "body > .note"
// gives d and s3 but not p1, which is one level deeper.
TEST(StyleSheet, SelectorsMatchByTypeIdClassAndCombinator) {
    MarkupTree tree;
    // The two spaces in the class attribute check that a run of white space separates names
    // without producing an empty one.
    ASSERT_TRUE(BuildHtmlTree(tree,
                              "<html><body><div id=d class='note  Wide'><p id=p1 class=note>"
                              "<span id=s1>x</span></p><section id=sec><span id=s2>y</span></section>"
                              "</div><span id=s3 class=note>z</span></body></html>"));
    struct Case {
        const char* selector;
        const char* matching;  // ids of the elements it matches, in document order
    };
    const Case cases[] = {
        {"span", "s1 s2 s3"},
        {"SPAN", "s1 s2 s3"},  // HTML names ignore case
        {".note", "d p1 s3"},
        {".Wide", "d"},
        {".wide", ""},  // class names do not
        {"div.note.Wide", "d"},
        {"#s2", "s2"},
        {"div span", "s1 s2"},
        {"div > span", ""},
        {"section > span", "s2"},
        {"div > p > span", "s1"},
        {"body > .note", "d s3"},
        {".note span", "s1 s2"},
        {"* > #s3", "s3"},
    };
    // Listed in document order, because the matching ids are joined in this order and compared as
    // one string. Elements without an id, such as html and body, are not tried.
    const char* ids[] = {"d", "p1", "s1", "sec", "s2", "s3"};
    for (const Case& c : cases) {
        std::vector<CssRule> rules;
        // The declaration is there only to keep the rule, since a rule without a supported
        // declaration is dropped.
        ParseCssRules(U16(std::string(c.selector) + " { display: none }"), rules);
        // Ends the test before rules[0] is read from an empty list.
        ASSERT_EQ(rules.size(), 1u) << c.selector;
        std::string matching;
        for (const char* id : ids)
            if (CssSelectorMatches(rules[0].selector, tree, ById(tree, U16(id))))
                matching += std::string(matching.empty() ? "" : " ") + id;
        EXPECT_EQ(matching, c.matching) << c.selector;
    }
}

// Each element settles one step of the cascade. For a, "#a" (1,0,0) beats "p.c" (0,1,1) although
// it comes first in the sheet: 0x10000 against 0x101. For b the later of two equal rules wins, for
// c the class beats both plain p rules, for d the style attribute beats the sheet, and for e an
// important rule beats the attribute.
TEST(StyleCascade, ImportanceThenStyleAttributeThenSpecificityThenOrder) {
    MarkupTree tree;
    ASSERT_TRUE(BuildHtmlTree(tree,
                              "<html><head><style>"
                              "p { display: inline } p { display: block }"               // later wins
                              "#a { display: list-item } p.c { display: inline-block }"  // more specific wins
                              "span { display: none !important }"  // important wins over the attribute
                              "</style><style media=print>p { visibility: hidden }</style></head><body>"
                              "<p id=a class=c>1</p><p id=b>2</p><p id=c class=c>3</p>"
                              "<p id=d style='display: table'>4</p><span id=e style='display: block'>5</span>"
                              "</body></html>"));
    PageStyles styles(tree);
    struct Case {
        const char* id;
        const char* display;
    };
    for (Case c : {Case{"a", "list-item"}, Case{"b", "block"}, Case{"c", "inline-block"}, Case{"d", "table"},
                   Case{"e", "none"}}) {
        CascadedValues values = styles.Cascade(ById(tree, U16(c.id)));
        // Get returns a null pointer for a property that no declaration sets, so this has to stop
        // the test before the pointer is followed below.
        ASSERT_NE(values.Get(CssProperty::Display), nullptr) << c.id;
        EXPECT_EQ(U8(*values.Get(CssProperty::Display)), c.display) << c.id;
        EXPECT_EQ(values.Get(CssProperty::Visibility), nullptr) << c.id << ": a print style sheet does not apply";
    }
}

}  // namespace
