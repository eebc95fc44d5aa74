// The queue between the machine's thread and a writer's, stopped while full:
// a producer held back at the full queue is let go, and what waits is handed
// out or dropped as the stop says.
#include "host/files/bounded_queue.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <vector>

namespace {

enum class Stop { close, abandon, giveUp, takeOne };

TEST(HostFilesBoundedQueue, AProducerHeldAtAFullQueueIsLetGo) {
  const struct {
    Stop stop;
    bool pushed;                 // the held item got in
    std::vector<int> handedOut;  // what pop gives, during the stop and after
  } cases[] = {
      {Stop::close, false, {1, 2}},
      {Stop::abandon, false, {}},
      {Stop::giveUp, false, {1, 2}},
      {Stop::takeOne, true, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    host::BoundedQueue<int> queue(2);
    const auto wait = [] { return true; };
    ASSERT_TRUE(queue.push(1, wait));
    ASSERT_TRUE(queue.push(2, wait));
    // keepWaiting is called only while the push waits at the full queue:
    // the stop comes once the producer is certainly held there.
    std::promise<void> held;
    std::promise<bool> keepWaiting;
    std::shared_future<bool> answer = keepWaiting.get_future().share();
    bool told = false;
    std::future<bool> pushed = std::async(std::launch::async, [&] {
      return queue.push(3, [&] {
        if (!told) held.set_value();
        told = true;
        return answer.get();
      });
    });
    held.get_future().wait();
    std::vector<int> handedOut;
    switch (c.stop) {
      case Stop::close: queue.close(); break;
      case Stop::abandon: queue.abandon(); break;
      case Stop::giveUp: break;
      case Stop::takeOne:
        handedOut.push_back(*queue.pop());
        queue.done();
        break;
    }
    keepWaiting.set_value(c.stop != Stop::giveUp);
    EXPECT_EQ(pushed.get(), c.pushed) << int(c.stop);
    queue.close();
    while (const std::optional<int> item = queue.pop()) {
      handedOut.push_back(*item);
      queue.done();
    }
    EXPECT_EQ(handedOut, c.handedOut) << int(c.stop);
    queue.drain();
  }
}

}  // namespace
