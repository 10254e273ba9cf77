/*
 * Checks the shell's URI and event-name filters against tables of cases, then the MainQueue that
 * hands work to a draining thread. For the queue it checks per-thread order under concurrent
 * pushes and one wake per batch. It also checks that items pushed during a drain are kept for the
 * next batch, and that long runs of events are cut into slices with answers run ahead of the
 * remaining events.
 */
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "shell/uri_checks.h"
#include "shell/main_queue.h"

using namespace ostrel::shell;

namespace {

TEST(UriChecks, EventNames) {
  for (const char* ok : {"logs", "minecraft-progress", "a/b:c_d", "X9"}) {
    EXPECT_TRUE(valid_event_name(ok)) << ok;
  }
  // The empty name is refused, as is any name with a space, a quote, parentheses or semicolons, a
  // non-ASCII letter or a dot; letters, digits, '-', '/', ':' and '_' pass.
  for (const char* bad : {"", "a b", "a\"b", "evt);alert(1)//", "é", "a.b"}) {
    EXPECT_FALSE(valid_event_name(bad)) << bad;
  }
}

TEST(UriChecks, AppPagesAndLinkSchemes) {
  // A page counts only when the scheme is lowercase app and the authority is exactly localhost,
  // with no user part and no port, not even an empty or default one. The next character, if any,
  // must be '/', '?' or '#'; a backslash, a longer host, uppercase, or the app URI nested inside
  // another scheme all fail.
  const std::pair<const char*, bool> pages[] = {
      {"app://localhost/", true},
      {"app://localhost/home", true},
      {"app://localhost", true},
      {"app://localhost?x", true},
      {"app://localhost.evil.com/", false},
      {"app://localhost@evil.com/", false},
      {"app://localhost:8080/", false},
      {"app://other/", false},
      {"https://localhost/", false},
      {"about:blank", false},
      {"", false},
      {"app://localhost#top", true},
      {"app://localhost.evil/", false},
      {"app://localhost:80/", false},
      {"app://localhost:/", false},
      {"app://user@localhost/", false},
      {"app://LOCALHOST/", false},
      {"APP://localhost/", false},
      {"app:localhost/", false},
      {"app:///localhost/", false},
      {"app://localhost\\evil/", false},
      {"data:text/html,app://localhost/", false},
      {"blob:app://localhost/0c8e3f", false},
      {"about:srcdoc", false},
  };
  for (const auto& [uri, want] : pages) EXPECT_EQ(is_app_page_uri(uri), want) << uri;

  // The scheme serves its own origin only, and hands over the path without query or fragment,
  // still percent-encoded.
  const std::pair<const char*, const char*> requests[] = {
      {"app://localhost/", "/"},
      {"app://localhost", "/"},
      {"app://localhost?v=1", "/"},
      {"app://localhost/home", "/home"},
      {"app://localhost/assets/index-CIeL_gUy.js?v=1#x", "/assets/index-CIeL_gUy.js"},
      {"app://localhost/index%2Ehtml", "/index%2Ehtml"},
      {"app://localhost/assets/", "/assets/"},
      {"app://localhost:80/index.html", nullptr},
      {"app://user@localhost/index.html", nullptr},
      {"app://localhost.evil/index.html", nullptr},
      {"app://other/index.html", nullptr},
      {"https://localhost/index.html", nullptr},
  };
  for (const auto& [uri, want] : requests) {
    auto path = app_request_path(uri);
    if (want) {
      ASSERT_TRUE(path) << uri;
      EXPECT_EQ(*path, want) << uri;
    } else {
      // gtest builds the streamed message only when the check fails, that is when path holds a
      // value, so *path is read only in that case.
      EXPECT_FALSE(path) << uri << " -> " << *path;
    }
  }

  // Only lowercase http, https, mailto and tel pass; file, app, javascript and uppercase schemes
  // are refused.
  const std::pair<const char*, bool> links[] = {
      {"https://x", true},  {"http://x", true},  {"mailto:a@b", true}, {"tel:1", true},
      {"file:///x", false}, {"app://localhost/", false}, {"javascript:1", false}, {"HTTPS://X", false},
  };
  for (const auto& [uri, want] : links) EXPECT_EQ(is_external_link_scheme(uri), want) << uri;
}

TEST(MainQueue, KeepsEachThreadsOrderAndWakesOncePerBatch) {
  std::atomic<int> wakes{0};
  MainQueue q([&] { wakes++; });
  std::map<int, std::vector<int>> seen;  // touched only by the draining thread
  constexpr int kThreads = 8, kEach = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each item records its thread and index; the threads' items may interleave freely, but the
      // check below needs indexes 0 to 1999 in order within each thread.
      for (int i = 0; i < kEach; ++i) q.push([&seen, t, i] { seen[t].push_back(i); });
    });
  }
  std::atomic<bool> done{false};
  std::thread drainer([&] {
    while (!done) q.drain();
    // One more drain after done is seen catches items pushed between the loop's last drain and the
    // flag being set.
    q.drain();
  });
  for (auto& th : threads) th.join();
  done = true;
  drainer.join();
  ASSERT_EQ(seen.size(), size_t(kThreads));
  for (auto& [t, values] : seen) {
    ASSERT_EQ(values.size(), size_t(kEach)) << t;
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(values[i], i) << "thread " << t;
  }
  // The number of wakes depends on how pushes and drains interleave, so only at least one is
  // required.
  EXPECT_GE(wakes.load(), 1);

  // Without a drain, further pushes do not wake again; an item pushed while draining is kept
  // for the next batch and wakes once more.
  int before = wakes;
  std::vector<int> order;
  q.push([&] {
    order.push_back(1);
    q.push([&] { order.push_back(3); });
  });
  q.push([&] { order.push_back(2); });
  // The first push finds the queue empty and wakes; the second joins the same batch without
  // waking.
  EXPECT_EQ(wakes, before + 1);
  q.drain();
  // Item 3 was pushed by item 1 during the drain, so it waits for the next drain and wakes once
  // more.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(wakes, before + 2);
  q.drain();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainQueue, ALongRunOfEventsGoesInSlicesInTheBackgroundWithoutHoldingAnswers) {
  int wakes = 0, background = 0;
  MainQueue q([&] { wakes++; }, [&] { background++; });
  constexpr int kSlice = static_cast<int>(MainQueue::kEventSlice);
  std::vector<int> order;
  // With, say, kSlice 4 this pushes 13 events, 0 to 12, then one answer, and only the first push
  // wakes.
  for (int i = 0; i < 2 * kSlice + 5; ++i) q.push_event([&order, i] { order.push_back(i); });
  q.push([&] { order.push_back(-1); });
  EXPECT_EQ(wakes, 1);

  // One slice of events, then the answer; the rest is left to a background drain.
  q.drain();
  // The first drain runs the first kSlice events, then the answer ahead of the remaining events,
  // and asks once for a background drain.
  ASSERT_EQ(order.size(), size_t(kSlice + 1));
  EXPECT_EQ(order.back(), -1);
  EXPECT_EQ(background, 1);
  // An answer is not left to the background drain; an event is.
  q.push([&] { order.push_back(-2); });
  EXPECT_EQ(wakes, 2);
  q.push_event([&] { order.push_back(-3); });
  // An event queued behind events that are still pending does not wake again.
  EXPECT_EQ(wakes, 2);
  q.drain();
  q.drain_background();
  EXPECT_EQ(background, 1);  // the last slice left nothing behind

  // Traced with kSlice 4, the full order is 0..3, -1, 4..7, -2, 8..12, -3, so each answer follows
  // exactly one further slice of events.
  std::vector<int> want;
  for (int i = 0; i < kSlice; ++i) want.push_back(i);
  want.push_back(-1);
  for (int i = kSlice; i < 2 * kSlice; ++i) want.push_back(i);
  want.push_back(-2);
  for (int i = 2 * kSlice; i < 2 * kSlice + 5; ++i) want.push_back(i);
  want.push_back(-3);
  EXPECT_EQ(order, want);
}

}  // namespace
