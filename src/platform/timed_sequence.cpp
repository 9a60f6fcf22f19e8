/*
 * Runs coroutines in steps. Each co_await stores in the promise what the sequence waits for, and
 * the scheduler's three resume points test that wait and run the sequences that are ready. A
 * sequence may start or stop others, itself included, during its step, so finished entries are
 * first blanked and only erased once no step is running. The scheduler owns every frame passed to
 * start and destroys it on completion, on a stop or with itself.
 */
#include "platform/timed_sequence.h"

#include <exception>
#include <utility>

#include "platform/assert.h"
#include "platform/log.h"
#include "platform/sequence_scheduler.h"
#include "platform/time.h"

namespace wr {

// Rethrowing lets the handlers sort the exception by type. It is logged and goes no further, so a
// failing sequence simply ends and the others carry on.
void TimedSequence::promise_type::unhandled_exception() {
  WR_ASSERT(scheduler, "a sequence runs under the scheduler that started it");
  try {
    throw;
  } catch (const std::exception& e) {
    scheduler->reportFailure(e.what());
  } catch (...) {
    scheduler->reportFailure("unknown exception");
  }
}

TimedSequence& TimedSequence::operator=(TimedSequence&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

TimedSequence::~TimedSequence() {
  if (handle_) handle_.destroy();
}

void SequenceAwaiter::await_suspend(TimedSequence::Handle h) {
  auto& promise = h.promise();
  SequenceWait w = std::move(wait);
  const Time& t = promise.scheduler->time();
  // Durations become deadlines here: a wait of 2 game seconds begun at time 10 gets until = 12.
  // Step and frame waits record the current count instead.
  switch (w.kind) {
    case WaitKind::GameSeconds: w.until += t.time; break;
    case WaitKind::RealSeconds: w.until += t.realTime; break;
    case WaitKind::NextPhysicsStep: w.frame = promise.scheduler->physicsSteps(); break;
    default: w.frame = t.frameCount; break;
  }
  promise.wait = std::move(w);
}

SequenceAwaiter WaitGameSeconds(double seconds) { return {SequenceWait{WaitKind::GameSeconds, seconds, 0, {}}}; }
SequenceAwaiter WaitRealSeconds(double seconds) { return {SequenceWait{WaitKind::RealSeconds, seconds, 0, {}}}; }
SequenceAwaiter NextFrame() { return {SequenceWait{WaitKind::NextFrame, 0, 0, {}}}; }
SequenceAwaiter EndOfFrame() { return {SequenceWait{WaitKind::EndOfFrame, 0, 0, {}}}; }
SequenceAwaiter NextPhysicsStep() { return {SequenceWait{WaitKind::NextPhysicsStep, 0, 0, {}}}; }
SequenceAwaiter WaitUntil(std::function<bool()> predicate) {
  return {SequenceWait{WaitKind::Until, 0, 0, std::move(predicate)}};
}
// A null operation counts as done. The captured pointer shares ownership of the operation during
// the wait.
SequenceAwaiter WaitFor(std::shared_ptr<AsyncOperation> operation) {
  return WaitUntil([op = std::move(operation)] { return !op || op->isDone(); });
}

// ---- scheduler ----

SequenceScheduler::~SequenceScheduler() { stopAllSequences(); }

void SequenceScheduler::reportFailure(const char* what) {
  log_.error("Sequence", std::string("a timed sequence ended with an error: ") + what);
}

SequenceId SequenceScheduler::start(TimedSequence sequence, Component* owner) {
  TimedSequence::Handle h = sequence.release();
  // Ids begin at 1, so 0 tells the caller that nothing was started.
  if (!h) return 0;
  h.promise().scheduler = this;
  const SequenceId id = nextId_++;
  // Listed before its first step, so that a stopAll made from that step can find it.
  entries_.push_back(Entry{h, owner, id});
  resume(h);  // the first step runs now
  reap();
  return id;
}

void SequenceScheduler::resume(TimedSequence::Handle h) {
  if (!h || h.done()) return;
  h.promise().wait = SequenceWait{};
  // Steps nest when one starts another sequence, so the outer step's state is saved here and
  // restored at the end.
  TimedSequence::Handle outer = std::exchange(current_, h);
  bool outerStop = std::exchange(stopCurrent_, false);
  ++depth_;
  h.resume();
  --depth_;
  if (stopCurrent_ || h.done()) {
    // Finished, or stopped from inside its own step: drop it now that it is suspended.
    for (auto& e : entries_)
      if (e.handle == h) e.handle = {};
    h.destroy();
  }
  current_ = outer;
  stopCurrent_ = outerStop;
}

void SequenceScheduler::reap() {
  // An outer loop may be walking the entries by index, and erasing during a step would shift them
  // under it.
  if (depth_ > 0) return;
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

void SequenceScheduler::stopAll(const Component* owner) {
  for (auto& e : entries_) {
    if (e.owner != owner || !e.handle) continue;
    // A running coroutine must not be destroyed, so it is only flagged; resume drops it once it
    // suspends.
    if (e.handle == current_) {
      stopCurrent_ = true;
      continue;
    }
    e.handle.destroy();
    e.handle = {};
  }
  reap();
}

void SequenceScheduler::stopAllSequences() {
  // Newest first: a later sequence may have been started by, and borrow from, an earlier one.
  while (!entries_.empty()) {
    Entry e = entries_.back();
    entries_.pop_back();
    if (e.handle) e.handle.destroy();
  }
}

void SequenceScheduler::resumeMatching(bool (*ready)(const SequenceWait&, const SequenceScheduler&)) {
  // Only sequences that were already waiting when the phase began (ids increase).
  const SequenceId last = nextId_;
  // With nextId_ at 5, ids 1 to 4 may run; a sequence started by one of them gets 5 and is left
  // for a later pass.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    TimedSequence::Handle h = entries_[i].handle;
    if (entries_[i].id >= last || !h || h.done()) continue;
    if (!ready(h.promise().wait, *this)) continue;
    resume(h);
  }
  reap();
}

void SequenceScheduler::resumeAfterPhysicsStep() {
  resumeMatching([](const SequenceWait& w, const SequenceScheduler& s) {
    // A wait begun at count 7 is ready at 8, so the step must be counted before this pass to
    // release it.
    return w.kind == WaitKind::NextPhysicsStep && s.physicsSteps() > w.frame;
  });
}

void SequenceScheduler::resumeFramePhase() {
  resumeMatching([](const SequenceWait& w, const SequenceScheduler& s) {
    const Time& t = s.time();
    switch (w.kind) {
      // The small tolerance keeps rounding in the summed time from costing an extra frame.
      case WaitKind::GameSeconds: return t.time >= w.until - 1e-9;
      case WaitKind::RealSeconds: return t.realTime >= w.until - 1e-9;
      case WaitKind::NextFrame: return t.frameCount > w.frame;
      case WaitKind::Until: return w.predicate && w.predicate();
      default: return false;
    }
  });
}

// The pass visits an entry once, so a sequence that awaits the end of frame again resumes at the
// next call.
void SequenceScheduler::resumeEndOfFrame() {
  resumeMatching([](const SequenceWait& w, const SequenceScheduler&) { return w.kind == WaitKind::EndOfFrame; });
}

}  // namespace wr
