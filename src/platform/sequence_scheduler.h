#pragma once
// Runs the timed sequences of one scene at their points of the frame. Owned by the scene, so
// every sequence ends with it.
#include <memory>
#include <vector>

#include "platform/timed_sequence.h"

namespace wr {

struct Time;
class Log;

class SequenceScheduler {
 public:
  SequenceScheduler(const Time& time, Log& log) : time_(time), log_(log) {}
  SequenceScheduler(const SequenceScheduler&) = delete;
  ~SequenceScheduler();

  SequenceId start(TimedSequence sequence, Component* owner);
  void stopAll(const Component* owner);
  void stopAllSequences();

  // The frame's resume points: after each physics step, in the sequence phase, at the end of frame.
  void resumeAfterPhysicsStep();
  void resumeFramePhase();
  void resumeEndOfFrame();

  std::size_t running() const { return entries_.size(); }
  const Time& time() const { return time_; }
  long long physicsSteps() const { return physicsSteps_; }
  void countPhysicsStep() { ++physicsSteps_; }
  void reportFailure(const char* what);

 private:
  struct Entry {
    TimedSequence::Handle handle;
    Component* owner;
    SequenceId id;
  };
  void resumeMatching(bool (*ready)(const SequenceWait&, const SequenceScheduler&));
  void resume(TimedSequence::Handle h);
  void reap();

  const Time& time_;
  Log& log_;
  std::vector<Entry> entries_;
  SequenceId nextId_ = 1;
  long long physicsSteps_ = 0;
  TimedSequence::Handle current_{};  // the sequence whose step is running
  bool stopCurrent_ = false;         // it asked to stop itself
  int depth_ = 0;                    // nested resumes (a step that starts a sequence)
};

}  // namespace wr
