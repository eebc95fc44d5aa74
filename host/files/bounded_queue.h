// Work handed from the machine's thread to worker threads, with at most a
// fixed number of items waiting, so a slow consumer holds the producer back
// instead of filling the memory.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace host {

template <class T>
class BoundedQueue {
 public:
  explicit BoundedQueue(size_t capacity) : capacity_(capacity) {}
  BoundedQueue(const BoundedQueue&) = delete;
  BoundedQueue& operator=(const BoundedQueue&) = delete;

  // Waits while `capacity` items wait; false, the item dropped, once the
  // queue is closed.
  bool push(T item) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return items_.size() < capacity_ || closed_; });
    return add(std::move(item));
  }

  // The same, but while it waits it calls `keepWaiting` every `interval`,
  // without the queue's lock held, and gives the item up (false) once that
  // returns false: the producer stays responsive however slow the consumer.
  bool push(T item, const std::function<bool()>& keepWaiting,
            std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
    std::unique_lock lock(mutex_);
    while (!room_.wait_for(lock, interval, [this] { return items_.size() < capacity_ || closed_; })) {
      lock.unlock();
      const bool wait = keepWaiting();
      lock.lock();
      if (!wait) return false;
    }
    return add(std::move(item));
  }

  // Waits for an item; nothing once the queue is closed and empty. The
  // taker calls done() when it has finished with the item.
  std::optional<T> pop() {
    std::unique_lock lock(mutex_);
    waiting_.wait(lock, [this] { return !items_.empty() || closed_; });
    if (items_.empty()) return std::nullopt;
    std::optional<T> item(std::move(items_.front()));
    items_.pop_front();
    ++busy_;
    room_.notify_one();
    return item;
  }

  void done() {
    std::lock_guard lock(mutex_);
    --busy_;
    if (busy_ == 0 && items_.empty()) idle_.notify_all();
  }

  // Waits until every item pushed has been taken and is done.
  void drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return items_.empty() && busy_ == 0; });
  }

  // No more items: push refuses them, pop hands out what waits and then
  // nothing.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    notifyAll();
  }

  // Closes the queue and drops what waits in it: the work cannot be done.
  void abandon() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    items_.clear();
    notifyAll();
  }

 private:
  bool add(T item) {
    if (closed_) return false;
    items_.push_back(std::move(item));
    waiting_.notify_one();
    return true;
  }
  void notifyAll() {
    room_.notify_all();
    waiting_.notify_all();
    idle_.notify_all();
  }

  const size_t capacity_;
  std::mutex mutex_;
  // Each side waits on its own condition and is woken one at a time: a
  // producer for room, a taker for an item, drain() for the end of the work.
  std::condition_variable room_, waiting_, idle_;
  std::deque<T> items_;
  size_t busy_ = 0;
  bool closed_ = false;
};

}  // namespace host
