// Result: chaining steps with and_then, transform and transform_error.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/result.h"

namespace {

using ostrel::fail;
using ostrel::Result;

Result<int> parse(const std::string& s) {
  // An empty string, or any character other than a digit or '-', fails before std::stoi is called.
  if (s.empty() || s.find_first_not_of("-0123456789") != std::string::npos) {
    return fail("not a number");
  }
  return std::stoi(s);
}

Result<int> positive(int n) {
  // Zero fails as well.
  if (n <= 0) return fail("not positive");
  return n;
}

Result<void> even(int n) {
  if (n % 2 != 0) return fail("odd");
  // A successful Result<void> is written as {}.
  return {};
}

// Traced: "21" passes both steps and doubles to "42" (2 steps); "x" fails in parse, so neither
// lambda runs (0); "-3" enters and_then (1), positive fails, so transform is skipped;
// transform_error prefixes only failures.
TEST(Result, ChainRunsStepsUntilTheFirstFailure) {
  struct Case {
    std::string input;
    std::string outcome;
    int steps_run;  // of the two steps after parse
  };
  const std::vector<Case> cases = {
      {"21", "42", 2},
      {"x", "bad input: not a number", 0},
      {"-3", "bad input: not positive", 1},
  };
  for (const auto& c : cases) {
    int steps = 0;
    auto r = parse(c.input)
                 .and_then([&](int n) {
                   ++steps;
                   return positive(n);
                 })
                 .transform([&](int n) {
                   ++steps;
                   return std::to_string(n * 2);
                 })
                 .transform_error([](const std::string& e) { return "bad input: " + e; });
    static_assert(std::is_same_v<decltype(r), Result<std::string>>);
    // The result converts to true on success; both branches give a std::string, so one field
    // covers value and error.
    EXPECT_EQ(r ? *r : r.error(), c.outcome) << c.input;
    EXPECT_EQ(steps, c.steps_run) << c.input;
  }
}

TEST(Result, VoidResultsChainBothWays) {
  // Result<T> -> Result<void> -> Result<U>.
  auto half = [](const std::string& s) {
    return parse(s)
        .and_then([](int n) { return even(n).transform([n] { return n / 2; }); })
        .transform_error([](std::string e) { return e.size(); });
  };
  static_assert(std::is_same_v<decltype(half("")), Result<int, std::size_t>>);
  EXPECT_EQ(*half("8"), 4);
  EXPECT_EQ(half("7").error(), 3u);   // "odd"
  EXPECT_EQ(half("").error(), 12u);   // "not a number"

  // A step that gives nothing makes a Result<void>; its error can still be mapped.
  int seen = 0;
  // A step that returns nothing yields Result<void>, and it runs because a value is present.
  Result<void> done = Result<int>(5).transform([&](int n) { seen = n; });
  EXPECT_TRUE(done.ok());
  EXPECT_EQ(seen, 5);
  Result<void> failed = fail(std::string("gone"));
  auto mapped = failed.transform_error([](const std::string& e) { return "step: " + e; });
  static_assert(std::is_same_v<decltype(mapped), Result<void>>);
  EXPECT_EQ(mapped.error(), "step: gone");
  EXPECT_EQ(failed.error(), "gone");  // an lvalue is left as it was
  // and_then on a successful Result<void> calls a step that takes no argument.
  EXPECT_TRUE(Result<void>().and_then([] { return positive(1); }).ok());
}

TEST(Result, RvaluesMoveAndLvaluesStay) {
  // Move-only values and errors pass through rvalue chains.
  auto boxed = Result<std::unique_ptr<int>>(std::make_unique<int>(4))
                   .and_then([](std::unique_ptr<int> p) -> Result<std::unique_ptr<int>> {
                     *p += 1;
                     return p;
                   })
                   .transform([](std::unique_ptr<int> p) { return *p * 10; });
  EXPECT_EQ(*boxed, 50);
  Result<int, std::unique_ptr<std::string>> refused = fail(std::make_unique<std::string>("no"));
  // std::move makes this an rvalue chain, so the move-only error is handed to the lambda by value.
  auto text = std::move(refused).transform_error([](std::unique_ptr<std::string> e) { return *e; });
  EXPECT_EQ(text.error(), "no");

  // A const lvalue is read, not moved from.
  const Result<std::string> name = std::string("ostrel");
  // name is const, so the steps receive it by const reference; the last check shows it still holds
  // "ostrel".
  EXPECT_EQ(*name.transform([](const std::string& s) { return s.size(); }), 6u);
  // parse receives "ostrel", which fails with "not a number".
  EXPECT_EQ(name.and_then(parse).error(), "not a number");
  EXPECT_EQ(*name, "ostrel");
}

}  // namespace
