// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Another program's processes as any program on the machine may reach them:
// found among their parent's children, and their memory read and changed
// from outside (process_vm_readv and process_vm_writev), as a stray write
// would change it. Tests of the worker processes use these to meet the faults
// a worker can meet, from outside the worker.

// The value of one "Name:\tvalue" line of /proc/<Tid>/status, or empty.
std::string StatusValue(long Tid, const std::string& Name);
// The processes whose parent is Pid.
std::vector<long> ChildProcesses(long Pid);
// The living child process of Parent whose affinity is the single processor
// Cpu: its worker process there. 0 when there is none.
long WorkerPinnedTo(int Cpu, long Parent);
// The address of a word of the cache and memory workload's working set in
// process Pid, found by what the workload writes there: words that step by
// Stride from one to the next. 0 while no such words show (the set is not
// written yet, or the worker runs another workload).
std::uintptr_t WorkingSetWord(long Pid, std::uint64_t Stride);
// Writes Value at Address in process Pid from outside it; false when the
// system refused.
bool WriteWord(long Pid, std::uintptr_t Address, std::uint64_t Value);
