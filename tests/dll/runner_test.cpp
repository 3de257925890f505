#include "dll/argument_list.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

TEST(SplitArgs, SplitsAtBlanksOutsideQuotes) {
    // Only spaces and tabs separate, so a newline stays inside its argument. Quotes of either kind
    // group and vanish, an unclosed one reaches to the end, a lone "" yields no argument, and a
    // backslash is an ordinary character.
    const std::map<std::string, std::vector<std::string>> cases = {
        {" \t", {}},
        {"--rus  --pieces\t4 ", {"--rus", "--pieces", "4"}},
        {R"(a"b c"d e)", {"ab cd", "e"}},
        {R"(x""y "" '"z"')", {"xy", "\"z\""}},
        {"a\"b c", {"ab c"}},
        {"C:\\db\\ x\ny", {"C:\\db\\", "x\ny"}},
    };
    for (const auto& [line, arguments] : cases)
        EXPECT_EQ(splitArgs(line), arguments) << line;
}

TEST(ToolRunner, ReturnsTheTextThatMattersAndRestoresTheStreams) {
    const ProgramMain tool = [](int, const char* const* argv) {
        const std::string_view script = argv[1];
        std::cout << "out";
        if (script.starts_with("complain"))
            std::cerr << "err";
        if (script == "throw")
            throw std::bad_alloc();
        return script.ends_with("fail") ? 1 : 0;
    };
    const Captured outside;
    std::cout.width(6);
    std::cerr.width(5);
    // Success returns standard output. Failure returns the error text, or standard output if there
    // is none. An exception replaces both with its message and gives exit code 1.
    EXPECT_EQ(runTool(tool, "tool", "complain").text, "out");
    EXPECT_EQ(runTool(tool, "tool", "complain-and-fail").text, "err");
    EXPECT_EQ(runTool(tool, "tool", "fail").text, "out");
    EXPECT_THAT(runTool(tool, "tool", "throw"), testing::FieldsAre(1, "Error: out of memory\n"));
    // A width lasts for one output only. If the tool's "out" had used it up, "mine" would appear
    // without its two leading blanks.
    std::cout << "mine";
    std::cerr << "too";
    EXPECT_EQ(outside.out() + outside.err(), "  mine  too");
}

}  // namespace
}  // namespace kavro
