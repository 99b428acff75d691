/*
 * Checks that command lines are parsed and usage text is built from tables of option rows. A test
 * puts rows into an ArgumentRules, hands it to parseArguments with an argument array, and compares
 * the outcome, then the given and values entries, which are indexed by row position. Two tests
 * write those positions as plain numbers, so their tables must keep their order. The last test
 * asks optionRow for each position instead, and so runs the same arguments against two differently
 * ordered tables.
 */
#include "common/arguments.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// A table as a dumper of later days would have it: a flag, an option with a value, an operand.
const OptionRow rows[] = {helpOption,
                          versionOption,
                          {nullptr, "--utf8", OptionMeaning::flag, nullptr, "read UTF-8"},
                          {nullptr, "--record", OptionMeaning::value, "N", "show record N only"}};
// The operand label serves twice: it ends the usage line as [FILE], and it names the surplus word
// in "unexpected second FILE".
const ArgumentRules withOperand{"tool", rows, 4, "FILE"};
// Takes only the first two rows of the same table, so --utf8 is unknown here. The null operand
// label makes a bare word an error.
const ArgumentRules plain{"tool", rows, 2, nullptr};

// A check that may name its text: "--check", "--check FILE", "--check=FILE", "--check -".
TEST(ParseArguments, AnOptionalValueIsTheNextArgumentUnlessThatIsAnOption) {
  // The checks below read entry 1 for --utf8 and entry 2 for --check, so a row added in front of
  // them would shift both.
  const OptionRow checkRows[] = {
      helpOption,
      {nullptr, "--utf8", OptionMeaning::flag, nullptr, "read UTF-8"},
      {nullptr, "--check", OptionMeaning::optionalValue, "[FILE | -]", "check the text"}};
  const ArgumentRules rules{"tool", checkRows, 3, nullptr};
  struct CheckCase {
    std::vector<const char*> arguments;
    ArgumentOutcome outcome;
    bool check;
    // Null means that no value was given; "--check=" gives an empty string instead, and the two
    // must stay distinguishable.
    const char* value;
    bool utf8;
  };
  const ArgumentOutcome run = ArgumentOutcome::run;
  // A lone "-" is taken as the value, while "-x" is left to be read as an option and fails as
  // unknown. In the last case a.txt is already the value, so b.txt is a stray operand, which these
  // rules refuse.
  const CheckCase cases[] = {
      {{}, run, false, nullptr, false},
      {{"--check"}, run, true, nullptr, false},
      {{"--check", "a.txt"}, run, true, "a.txt", false},
      {{"--check", "-"}, run, true, "-", false},
      {{"--check", "--utf8"}, run, true, nullptr, true},
      {{"--check", "-x"}, ArgumentOutcome::usageError, true, nullptr, false},
      {{"--utf8", "--check"}, run, true, nullptr, true},
      {{"--check=a.txt", "--utf8"}, run, true, "a.txt", true},
      {{"--check="}, run, true, "", false},
      {{"--check", "a.txt", "b.txt"}, ArgumentOutcome::usageError, true, "a.txt", false},
  };
  for (const CheckCase& c : cases) {
    // Entry 0 holds the program name, as in main, so {"--check", "a.txt"} is passed with a count
    // of 3.
    std::vector<const char*> argv = {"tool"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ParsedArguments parsed =
        parseArguments(rules, static_cast<int>(argv.size()), argv.data());
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(" ") + argument;
    EXPECT_EQ(parsed.outcome, c.outcome) << shown;
    // For a usage error only the outcome is compared; the other columns of such a case are not
    // tested.
    if (c.outcome != run) continue;
    EXPECT_EQ(parsed.given[2], c.check) << shown;
    EXPECT_EQ(parsed.given[1], c.utf8) << shown;
    if (c.value == nullptr) {
      EXPECT_EQ(parsed.values[2], nullptr) << shown;
    } else {
      // Stops the test on a missing value, before the text comparison.
      ASSERT_NE(parsed.values[2], nullptr) << shown;
      EXPECT_STREQ(parsed.values[2], c.value) << shown;
    }
  }
  EXPECT_EQ(usageLine(rules), "Usage: tool [-h | --help] [--utf8] [--check [FILE | -]]");
}

// One command line with its expected result. The operand, record and utf8 columns count only when
// the outcome is run.
struct ArgumentsCase {
  const ArgumentRules* rules;
  std::vector<const char*> arguments;
  ArgumentOutcome outcome;
  std::string problem;  // for a usage error
  const char* operand;
  const char* record;  // the value of --record
  bool utf8;
};

TEST(ParseArguments, FollowsTheTableOfTheTool) {
  const ArgumentOutcome run = ArgumentOutcome::run;
  const ArgumentOutcome usage = ArgumentOutcome::usageError;
  // Help beside any other argument is an error, and the message says --help even where -h was
  // typed. The messages about values quote the argument whole, as in "--utf8=1".
  const ArgumentsCase cases[] = {
      {&plain, {}, run, "", nullptr, nullptr, false},
      {&plain, {"-h"}, ArgumentOutcome::help, "", nullptr, nullptr, false},
      {&plain, {"--help"}, ArgumentOutcome::help, "", nullptr, nullptr, false},
      {&plain, {"-V"}, ArgumentOutcome::version, "", nullptr, nullptr, false},
      {&plain, {"--version"}, ArgumentOutcome::version, "", nullptr, nullptr, false},
      {&plain, {"-x"}, usage, "unknown option \"-x\"", nullptr, nullptr, false},
      {&plain, {"--utf8"}, usage, "unknown option \"--utf8\"", nullptr, nullptr, false},
      {&plain, {"npc.txt"}, usage, "unexpected argument \"npc.txt\"", nullptr, nullptr, false},
      {&plain, {""}, usage, "unexpected argument \"\"", nullptr, nullptr, false},
      {&plain, {"-"}, usage, "unexpected argument \"-\"", nullptr, nullptr, false},
      {&plain,
       {"--help", "-V"},
       usage,
       "--help is given with other arguments; it stands alone",
       nullptr,
       nullptr,
       false},
      {&plain, {"--help=1"}, usage, "option \"--help=1\" takes no value", nullptr, nullptr, false},
      {&withOperand, {"a.dat"}, run, "", "a.dat", nullptr, false},
      {&withOperand, {"--utf8", "a.dat", "--record", "3"}, run, "", "a.dat", "3", true},
      {&withOperand, {"--record=7"}, run, "", nullptr, "7", false},
      {&withOperand,
       {"--record"},
       usage,
       "option \"--record\" needs a value (N)",
       nullptr,
       nullptr,
       false},
      {&withOperand,
       {"--utf8=1"},
       usage,
       "option \"--utf8=1\" takes no value",
       nullptr,
       nullptr,
       false},
      {&withOperand, {"a", "b"}, usage, "unexpected second FILE \"b\"", nullptr, nullptr, false},
      {&withOperand,
       {"a.dat", "-h"},
       usage,
       "--help is given with other arguments; it stands alone",
       nullptr,
       nullptr,
       false},
  };
  for (const ArgumentsCase& c : cases) {
    std::vector<const char*> argv{"tool"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::string trace;
    for (const char* a : c.arguments) trace += std::string(" ") + a;
    SCOPED_TRACE(trace);
    const ParsedArguments parsed =
        parseArguments(*c.rules, static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(parsed.outcome, c.outcome);
    // Compared for every outcome, so run, help and version must leave the problem text empty.
    EXPECT_EQ(parsed.problem, c.problem);
    if (c.outcome != ArgumentOutcome::run) continue;
    // EXPECT_STREQ accepts two null pointers as equal but tells null from "", so an absent operand
    // needs no branch of its own.
    EXPECT_STREQ(parsed.operand, c.operand);
    EXPECT_STREQ(parsed.values[3], c.record);
    EXPECT_EQ(parsed.given[2], c.utf8);
  }
}

TEST(ParseArguments, UsageLinesNameEveryRow) {
  EXPECT_EQ(usageLine(plain), "Usage: tool [-h | --help] [-V | --version]");
  EXPECT_EQ(usageLine(withOperand),
            "Usage: tool [-h | --help] [-V | --version] [--utf8] [--record N] [FILE]");
  // The error text is the tool name, the problem and the usage line, with a newline after each of
  // the two lines.
  EXPECT_EQ(usageErrorText(plain, "unknown option \"-x\""),
            "tool: unknown option \"-x\"\nUsage: tool [-h | --help] [-V | --version]\n");
}

}  // namespace

namespace {

// The same options in two orders, with one row more in the second: each name finds its own row
// in either, so a row inserted or moved changes nothing a tool reads.
constexpr OptionRow firstOrder[] = {
    helpOption,
    versionOption,
    {nullptr, "--utf8", OptionMeaning::flag, nullptr, "read UTF-8"},
    {nullptr, "--quiet", OptionMeaning::flag, nullptr, "say nothing"},
    {nullptr, "--output", OptionMeaning::value, "FILE", "write FILE"}};
// Against the first table --utf8 moves from 2 to 4 and --output from 4 to 0, so a position kept
// from one table picks a wrong row in the other.
constexpr OptionRow secondOrder[] = {
    {nullptr, "--output", OptionMeaning::value, "FILE", "write FILE"},
    {nullptr, "--inserted", OptionMeaning::flag, nullptr, "a row added in front"},
    {nullptr, "--quiet", OptionMeaning::flag, nullptr, "say nothing"},
    helpOption,
    {nullptr, "--utf8", OptionMeaning::flag, nullptr, "read UTF-8"},
    versionOption};

TEST(OptionRow, EachLongNameFindsItsOwnRowInAnyOrder) {
  struct Found {
    const char* name;
    std::size_t inFirst;
    std::size_t inSecond;
  };
  const Found found[] = {
      {"--help", optionRow(firstOrder, "--help"), optionRow(secondOrder, "--help")},
      {"--version", optionRow(firstOrder, "--version"), optionRow(secondOrder, "--version")},
      {"--utf8", optionRow(firstOrder, "--utf8"), optionRow(secondOrder, "--utf8")},
      {"--quiet", optionRow(firstOrder, "--quiet"), optionRow(secondOrder, "--quiet")},
      {"--output", optionRow(firstOrder, "--output"), optionRow(secondOrder, "--output")},
  };
  for (const Found& f : found) {
    SCOPED_TRACE(f.name);
    // Reads the name back through the position found, so this check holds no row numbers that a
    // reordering would break.
    EXPECT_STREQ(firstOrder[f.inFirst].longName, f.name);
    EXPECT_STREQ(secondOrder[f.inSecond].longName, f.name);
  }
  // Evaluated while compiling, which requires optionRow and both tables to stay constexpr.
  static_assert(optionRow(secondOrder, "--inserted") == 1);
  static_assert(optionRow(firstOrder, "--utf8") == 2 && optionRow(secondOrder, "--utf8") == 4);

  // What the parse gives each row follows the row wherever it stands.
  const ArgumentRules first{"tool", firstOrder, std::size(firstOrder), nullptr};
  const ArgumentRules second{"tool", secondOrder, std::size(secondOrder), nullptr};
  const char* argv[] = {"tool", "--quiet", "--output", "x.txt"};
  for (const ArgumentRules* rules : {&first, &second}) {
    // The 4 counts the program name; the array has no closing null pointer, so the count alone
    // marks its end.
    const ParsedArguments parsed = parseArguments(*rules, 4, argv);
    ASSERT_EQ(parsed.outcome, ArgumentOutcome::run) << parsed.problem;
    // The positions must come from the table being parsed: --quiet is row 3 in the first and row 2
    // in the second.
    const bool inFirst = rules == &first;
    const std::size_t quiet =
        inFirst ? optionRow(firstOrder, "--quiet") : optionRow(secondOrder, "--quiet");
    const std::size_t utf8 =
        inFirst ? optionRow(firstOrder, "--utf8") : optionRow(secondOrder, "--utf8");
    const std::size_t output =
        inFirst ? optionRow(firstOrder, "--output") : optionRow(secondOrder, "--output");
    EXPECT_TRUE(parsed.given[quiet]);
    // An option left out must stay unset although its neighbours are given.
    EXPECT_FALSE(parsed.given[utf8]);
    EXPECT_TRUE(parsed.given[output]);
    EXPECT_STREQ(parsed.values[output], "x.txt");
  }
}

}  // namespace
