// For benchmarks: freed memory stays with the process between runs. By default glibc hands it back after
// every run, and on a virtual machine the next run's first touch of each page then costs about as much as
// the work on a hundred lines, growing faster than the work itself once the lines no longer fit the
// memory the process holds.
#pragma once

namespace copier::test {

void KeepFreedMemory();

}  // namespace copier::test
