// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <memory>

// A system thread with a counted suspend, created suspended.
//
// Suspension comes from outside the thread: Suspend stops the thread wherever
// it is, without any help from the body. A body that is to be suspended must
// therefore hold no lock that another thread may need (a pure load, compare
// and branch loop holds none), and Suspend and Resume must be called from
// threads other than this one.
//
// The thread goes through these states:
// - Created: the constructor has made the system thread, which waits before
//   the body with a suspend count of 1. The first Resume that brings the count
//   to 0 starts it (running), unless the terminated flag is set by then, in
//   which case the thread ends without running the body at all.
// - Running: the count is 0 and the body runs. Suspend raises the count to 1
//   and returns once the thread has stopped (suspended).
// - Suspended: the count is 1 or more and the thread is stopped. Every Suspend
//   adds one and every Resume takes one away; the thread runs again when the
//   count is back at 0, so two Suspends need two Resumes.
// - Ended: the body has returned (or was skipped). Suspend and Resume still
//   count, but there is nothing left to stop or start; Free joins the thread.
//
// Free ends the life of the system thread from any state: it sets the
// terminated flag, brings the count down to 0 (at most one real resume) and
// waits for the thread to end. The body does not look at the terminated flag,
// so the owner makes the body return first (the stress workers watch their
// processor id). Because Execute is virtual, the most-derived class's
// destructor must call Free before its own members die; the destructor here
// calls Free again only as a safety net. Free belongs to the owner: no other
// thread may call Suspend once it has begun, since that would stop the thread
// again after Free's resume.
class TThread {
public:
    // Creates the system thread in the created state, with a 256 KiB stack
    // (enough for a loop and its error report). Throws EThreadError naming
    // the system error when the thread cannot be made.
    TThread();
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Takes one from the suspend count and returns the count it had. At 0 the
    // thread runs (or starts); a count of 0 stays 0 and 0 is returned.
    int Resume();
    // Adds one to the suspend count and returns the count it had. Going from 0
    // to 1 stops the thread; the call returns once it has stopped, or at once
    // when the thread has ended. Throws EThreadError when it cannot be stopped.
    int Suspend();
    void Terminate();
    bool Terminated() const;
    // Restricts the thread to the processor with this system id. False when
    // the system refuses (unknown id, the thread has ended).
    bool SetAffinity(int cpu);
    // Gives the thread the lowest normal priority an unprivileged thread may
    // take: two nice steps below its creator, at most nice 19. False when the
    // system refuses or the thread has ended.
    bool SetLowestPriority();
    // The processor time the thread has run so far; zero once it has ended,
    // or when the system cannot tell.
    std::chrono::nanoseconds ProcessorTime() const;
    // Ends the thread as described above; returns once it has ended. Calling
    // it again does nothing. It returns as long as the body ends once resumed.
    void Free();
    int SuspendCount() const;

protected:
    // The body. It runs once, on the new thread; exceptions that leave it are
    // caught and reported, never passed on.
    virtual void Execute() = 0;

private:
    struct TState;
    static void* Main(void* state);

    std::unique_ptr<TState> FState;
};
