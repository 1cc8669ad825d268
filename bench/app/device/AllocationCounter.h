#pragma once
// Counts global operator new calls of this program, so a benchmark can report allocations per frame.
long AllocationCount();
