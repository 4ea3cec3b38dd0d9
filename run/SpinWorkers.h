// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

// The window's own spin workers, one per box, which the engine lets run for
// Spin at full load: Run resumes (true) or suspends (false) the worker of box
// CoreNo. The engine keeps the calls balanced.
class TSpinWorkers {
public:
    virtual ~TSpinWorkers() = default;
    virtual void Run(int CoreNo, bool Run) = 0;
    // Pins the worker of box CoreNo to system processor Cpu again (the system
    // drops a pin when its processor goes offline); false when refused.
    virtual bool Repin(int CoreNo, int Cpu) = 0;
    // The processor time the worker of box CoreNo has run so far.
    virtual std::chrono::nanoseconds ProcessorTime(int CoreNo) const = 0;
};
