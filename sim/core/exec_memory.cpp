// Load and store handlers: single loads and stores in every addressing form, LDRD and STRD, LDM
// and STM (PUSH and POP), the exclusives, table branches and the preload hints. Each checks the
// alignment its instruction needs before it accesses anything, so a fault leaves memory and
// registers as they were (an STM that faults part-way has made the stores before the fault).
#include "sim/core/exec_memory.h"

namespace sim::exec {

namespace {

template <unsigned Size, bool Signed, bool Load>
Handler byAddressing(Addressing addressing) {
    switch (addressing) {
    case Addressing::Offset: return loadStoreHandler<Size, Signed, Load, Addressing::Offset>;
    case Addressing::PreIndexed: return loadStoreHandler<Size, Signed, Load, Addressing::PreIndexed>;
    case Addressing::PostIndexed: return loadStoreHandler<Size, Signed, Load, Addressing::PostIndexed>;
    case Addressing::Register: return loadStoreHandler<Size, Signed, Load, Addressing::Register>;
    case Addressing::Literal: return loadStoreHandler<Size, Signed, Load, Addressing::Literal>;
    default: return loadStoreHandler<Size, Signed, Load, Addressing::Unprivileged>;
    }
}

}  // namespace

Handler loadStore(unsigned size, bool isSigned, bool load, Addressing addressing) {
    if (!load) {
        if (size == 1) return byAddressing<1, false, false>(addressing);
        if (size == 2) return byAddressing<2, false, false>(addressing);
        return byAddressing<4, false, false>(addressing);
    }
    if (size == 1) return isSigned ? byAddressing<1, true, true>(addressing) : byAddressing<1, false, true>(addressing);
    if (size == 2) return isSigned ? byAddressing<2, true, true>(addressing) : byAddressing<2, false, true>(addressing);
    return byAddressing<4, false, true>(addressing);
}

Handler loadPc(Addressing addressing) {
    switch (addressing) {
    case Addressing::Offset: return loadPcHandler<Addressing::Offset>;
    case Addressing::PreIndexed: return loadPcHandler<Addressing::PreIndexed>;
    case Addressing::PostIndexed: return loadPcHandler<Addressing::PostIndexed>;
    case Addressing::Register: return loadPcHandler<Addressing::Register>;
    default: return loadPcHandler<Addressing::Literal>;
    }
}

Handler loadStoreDual(bool load, Addressing addressing) {
    switch (addressing) {
    case Addressing::Offset:
        return load ? dualHandler<true, Addressing::Offset> : dualHandler<false, Addressing::Offset>;
    case Addressing::PreIndexed:
        return load ? dualHandler<true, Addressing::PreIndexed> : dualHandler<false, Addressing::PreIndexed>;
    case Addressing::PostIndexed:
        return load ? dualHandler<true, Addressing::PostIndexed> : dualHandler<false, Addressing::PostIndexed>;
    default: return dualHandler<true, Addressing::Literal>;
    }
}

Handler loadStoreMultiple(bool load, bool decrementBefore) {
    if (load) return decrementBefore ? multipleHandler<true, true> : multipleHandler<true, false>;
    return decrementBefore ? multipleHandler<false, true> : multipleHandler<false, false>;
}

Handler loadExclusive(unsigned size) {
    return size == 1 ? loadExclusiveHandler<1> : size == 2 ? loadExclusiveHandler<2> : loadExclusiveHandler<4>;
}

Handler storeExclusive(unsigned size) {
    return size == 1 ? storeExclusiveHandler<1> : size == 2 ? storeExclusiveHandler<2> : storeExclusiveHandler<4>;
}

Handler clearExclusive() { return clearExclusiveHandler; }
Handler tableBranch(bool halfword) { return halfword ? tableBranchHandler<true> : tableBranchHandler<false>; }
Handler preload() { return preloadHandler; }

}  // namespace sim::exec
