#pragma once
// The faults the faults image makes, by the number it reads on PB4-PB0 at start: the image and
// the tests that select them share these names.
#include <cstdint>

enum FaultKind : std::uint32_t {
    kUndefinedInstruction = 1,
    kUnmappedLoad = 2,
    kFlashStore = 3,
    kFpuDisabled = 4,
    kUnclockedPort = 5,
    kExcReturnInThreadMode = 6,
    kSupervisorCall = 7,
    kUnclockedUart = 8,
    kPendSv = 9,
    kMaskedSupervisorCall = 10,
    kUartBeforeReady = 11,
    kBreakpoint = 12,
    kAbsentCoprocessor = 13,
    kDivideByZeroTrapped = 14,
    kUsageFaultHandler = 15,
    kExecuteNever = 16,
    kFaultmaskSet = 17,
    kVectorTableUnmapped = 18,
    kUnprivilegedScsRead = 19,
    kUnalignedStrd = 20,
    kBusFaultHandler = 21,
    kDivideByZeroUntrapped = 22,
    kSystemReset = 23,
    kReservedGpioRead = 24,
    kUnalignedLdm = 25,
    kUnalignedLdrdFromFlash = 26,
    kUnalignedStmToPeripheral = 27,
    kUnalignedLdrTrapped = 28,
    kUnalignedStrhTrapped = 29,
    kUnalignedLdrUntrapped = 30,
};
