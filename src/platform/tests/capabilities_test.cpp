// The grant table and its check.
#include "config/capabilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace orvane {
namespace {

// Pins the table of granted operations and the functions that consult it: the contents by module,
// the decision by name, label and origin, and the wildcard matching of labels. Adding or removing
// a grant has to be repeated in the counts here, so the table cannot change unnoticed.
TEST(Capabilities, TableIsSortedAndHoldsEachModulesOperations) {
    auto ops = granted_operations();
    EXPECT_TRUE(std::is_sorted(ops.begin(), ops.end()));
    // Comparing neighbours finds every duplicate only because the table is sorted, as checked just
    // before.
    EXPECT_EQ(std::adjacent_find(ops.begin(), ops.end()), ops.end());
    std::map<std::string, int> per_module;
    for (std::string_view op : ops) {
        ASSERT_TRUE(op.starts_with("plugin:"));
        std::size_t bar = op.find('|');
        ASSERT_NE(bar, std::string_view::npos) << op;
        // The prefix plugin: has 7 characters. In plugin:app| the bar is at 10, so 3 characters
        // from position 7 give app.
        ++per_module[std::string(op.substr(7, bar - 7))];
    }
    const std::map<std::string, int> expected = {
        {"app", 8},       {"autostart", 3}, {"dialog", 3},        {"event", 4},
        {"image", 5},     {"menu", 22},     {"notification", 17}, {"path", 9},
        {"resources", 1}, {"tray", 16},     {"webview", 4},       {"window", 38}};
    EXPECT_EQ(per_module, expected);
    // The module counts above add up to 130; a change to one of them changes this total as well.
    EXPECT_EQ(ops.size(), 130u);
}

TEST(Capabilities, CheckByNameLabelAndOrigin) {
    struct Case {
        const char* op;
        const char* label;
        PageOrigin origin;
        bool allowed;
    };
    // Each refused row differs from an allowed call in one respect: origin, label or operation
    // name. Label case, an extra character in the label and a trailing space in the name are each
    // enough to refuse.
    const Case cases[] = {
        {"plugin:window|start_dragging", "main", PageOrigin::Local, true},
        {"plugin:window|start_dragging", "capsule-preview", PageOrigin::Local, true},
        {"plugin:event|listen", "reminder-popup", PageOrigin::Local, true},
        {"plugin:dialog|message", "quick-capture", PageOrigin::Local, true},
        {"plugin:window|start_dragging", "main", PageOrigin::Remote, false},
        {"plugin:window|start_dragging", "Main", PageOrigin::Local, false},
        {"plugin:window|start_dragging", "main2", PageOrigin::Local, false},
        {"plugin:window|start_dragging", "", PageOrigin::Local, false},
        {"plugin:window|close", "main", PageOrigin::Local, false},
        {"plugin:window|set_always_on_top", "main", PageOrigin::Local, false},
        {"plugin:global-shortcut|register", "main", PageOrigin::Local, false},
        {"plugin:window|start_dragging ", "main", PageOrigin::Local, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(operation_allowed(c.op, c.label, c.origin), c.allowed) << c.op << " " << c.label;
    }
    EXPECT_TRUE(is_builtin_operation("plugin:window|show"));
    EXPECT_FALSE(is_builtin_operation("get_snapshot"));
    EXPECT_EQ(acl_refusal("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
}

TEST(Capabilities, LabelPatterns) {
    struct Case {
        const char* pattern;
        const char* label;
        bool match;
    };
    // The whole label must match, so main rejects mainx. A star also stands for no characters,
    // which is why it accepts the empty label, while sub-* still needs the hyphen. In a*b*c the
    // label axxbyy fails because nothing is left to match the c.
    const Case cases[] = {
        {"main", "main", true},
        {"main", "mai", false},
        {"main", "mainx", false},
        {"*", "", true},
        {"*", "anything", true},
        {"sub-*", "sub-1", true},
        {"sub-*", "sub", false},
        {"?ain", "main", true},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"*-popup", "reminder-popup", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(label_pattern_matches(c.pattern, c.label), c.match)
            << c.pattern << " " << c.label;
    }
}

}  // namespace
}  // namespace orvane
