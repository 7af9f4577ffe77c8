// The field-table mechanism on a record of its own: nesting limit of records and lists, and the
// kinds of fields in both input forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/record_json.h"

namespace orvane {

// A record that nests itself, so that input can reach any depth of records and lists.
struct Node {
    std::string name;
    std::vector<Node> children;
    bool operator==(const Node&) const = default;
};

inline std::vector<Node> no_children() { return {}; }

template <>
struct RecordSpec<Node> {
    static constexpr std::string_view name = "Node";
    static constexpr auto fields = std::tuple{
        field::required("name", &Node::name),
        field::defaulted("children", &Node::children, no_children),
    };
};

namespace {

// `depth` nested nodes in the array form: ["n",[["n",[...]]]]; each node opens two levels.
std::string nested_nodes(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += i + 1 < depth ? R"(["n",[)" : R"(["n"])";
    for (int i = 1; i < depth; ++i) text += "]]";
    return text;
}

TEST(RecordMechanism, RecordsAndListsCountAgainstTheNestingLimit) {
    // 64 nodes open 127 levels; 65 nodes would open a 128th and 129th.
    const auto deep = read_json_document<Node>(nested_nodes(64));
    ASSERT_TRUE(deep.has_value()) << deep.error();
    const auto too_deep = read_json_document<Node>(nested_nodes(65));
    ASSERT_FALSE(too_deep.has_value());
    EXPECT_EQ(too_deep.error(), "recursion limit exceeded at line 1 column 384");
    // Far deeper input fails the same way.
    EXPECT_EQ(read_json_document<Node>(nested_nodes(5000)).error(),
              "recursion limit exceeded at line 1 column 384");
}

TEST(RecordMechanism, WrittenFormsNestInPlace) {
    const Node tree{"root", {Node{"a", {}}, Node{"b", {Node{"c", {}}}}}};
    EXPECT_EQ(
        to_compact_json(tree),
        R"({"name":"root","children":[{"name":"a","children":[]},{"name":"b","children":[{"name":"c","children":[]}]}]})");
    EXPECT_EQ(to_pretty_json(Node{"a", {Node{"b", {}}}}),
              "{\n  \"name\": \"a\",\n  \"children\": [\n    {\n      \"name\": \"b\",\n"
              "      \"children\": []\n    }\n  ]\n}");
    EXPECT_EQ(read_json_document<Node>(to_pretty_json(tree)).value(), tree);
    EXPECT_EQ(read_json_value<Node>(Codec<Node>::to_value(tree)).value(), tree);
    EXPECT_EQ(record_field_index<Node>("children"), 1u);
}

}  // namespace
}  // namespace orvane
