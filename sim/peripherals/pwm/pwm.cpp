/*
 * Models the PWM generators by arithmetic on the PWM clock instead of counting: a running counter
 * is an anchor tick and a phase, and a clock event is set only for the next tick that matters.
 * schedule() finds that tick from interest(); takeEvents() handles it, taking pending values at 0,
 * raising interrupts and ADC triggers, passing new levels through setSignals() and the dead band
 * to updateOutputs(), and scheduling again. Written values sit in the register table, those in
 * force in each generator's active array. Code that changes what a running counter does or waits
 * for must reschedule it.
 */
#include "sim/peripherals/pwm/pwm.h"

#include <algorithm>
#include <string>

namespace sim {

namespace {

constexpr std::uint32_t kDbCtlBits = PWMnDBCTL_ENABLE;
constexpr std::uint32_t kModuleInterrupts = PWM_GENERATOR_BITS | PWMINT_FAULT_ALL;
constexpr unsigned kFaultLine = Pwm::kGenerators;

// Each buffered register's offset in its generator's page and the bits it holds.
struct BufferedRegister {
    const char* name;
    std::uint32_t offset;
    std::uint32_t bits;
};
// The index of a row is cast to Buffered and also selects the entry in active and the bit in the
// pending masks, so the rows must keep the order of that enum.
constexpr BufferedRegister kBufferedRegisters[] = {
    {"LOAD", PWMnLOAD, PWMn_COUNTER_M},     {"CMPA", PWMnCMPA, PWMn_COUNTER_M},     {"CMPB", PWMnCMPB, PWMn_COUNTER_M},
    {"GENA", PWMnGENA, PWMnGEN_WRITABLE},   {"GENB", PWMnGENB, PWMnGEN_WRITABLE},   {"DBCTL", PWMnDBCTL, kDbCtlBits},
    {"DBRISE", PWMnDBRISE, PWMnDB_DELAY_M}, {"DBFALL", PWMnDBFALL, PWMnDB_DELAY_M},
};

// The events by the priority with which they act on an output, highest first, with the shift of
// their action in PWMnGENA/GENB.
struct EventAction {
    std::uint32_t event;
    unsigned shift;
};
constexpr EventAction kByPriority[] = {
    {PWMn_CNTZERO, PWMnGEN_ACTZERO_SHIFT}, {PWMn_CNTLOAD, PWMnGEN_ACTLOAD_SHIFT}, {PWMn_CMPBD, PWMnGEN_ACTCMPBD_SHIFT},
    {PWMn_CMPBU, PWMnGEN_ACTCMPBU_SHIFT},  {PWMn_CMPAD, PWMnGEN_ACTCMPAD_SHIFT},  {PWMn_CMPAU, PWMnGEN_ACTCMPAU_SHIFT},
};

// Events at which an action of `gen` does something.
std::uint32_t actingEvents(std::uint32_t gen) {
    // A GENA that only goes high at load and low at compare A down gives PWMn_CNTLOAD |
    // PWMn_CMPAD, and the generator need not wake for the other four events on its account.
    std::uint32_t events = 0;
    for (const EventAction& e : kByPriority)
        if ((gen >> e.shift & PWMnGEN_ACT_M) != PWM_ACT_NONE) events |= e.event;
    return events;
}

}  // namespace

Pwm::Pwm(Clock& clock, ClockSignal& pwmClock) : clock_(clock), pwmClock_(clock, pwmClock) { defineRegisters(); }

Pwm::~Pwm() {
    // The scheduled callbacks capture this, so none may outlive the object.
    for (const Generator& gen : generators_) {
        clock_.cancel(gen.event);
        clock_.cancel(gen.riseA);
        clock_.cancel(gen.riseB);
    }
}

std::unique_ptr<Block> Pwm::build(const BlockSite& site) { return std::make_unique<Pwm>(site.clock, site.clocks.pwm); }

// The handlers run long after this function returns, so those of the generators' rows capture g
// and b by value. A write handler gets the value written and, second, the register's value before
// the write, which controlWritten needs.
void Pwm::defineRegisters() {
    std::vector<Register> rows{
        // A GLOBALSYNCn bit reads 1 until its generator has taken its pending writes.
        {"PWMCTL",
         PWMCTL,
         0,
         PWM_GENERATOR_BITS,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { globalSyncWritten(); }},
        {"PWMSYNC",
         PWMSYNC,
         0,
         PWM_GENERATOR_BITS,
         Access::WriteOnly,
         32,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) { syncWritten(written); }},
        {"PWMENABLE",
         PWMENABLE,
         0,
         PWM_OUTPUT_BITS,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { enableWritten(); }},
        {"PWMINVERT",
         PWMINVERT,
         0,
         PWM_OUTPUT_BITS,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { updateOutputs(); }},
        {"PWMFAULT", PWMFAULT, 0, PWM_OUTPUT_BITS},
        {"PWMINTEN",
         PWMINTEN,
         0,
         kModuleInterrupts,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { updateLines(); }},
        {"PWMRIS", PWMRIS, 0, 0, Access::ReadOnly, 32, 0, [this](std::uint32_t) { return moduleRawStatus(); }},
        // Reads PWMRIS as PWMINTEN masks it; the generators' bits clear in their PWMnISC.
        {"PWMISC", PWMISC, 0, PWMINT_FAULT_ALL, Access::ReadWrite, 32, 0,
         [this](std::uint32_t) { return moduleRawStatus() & reg(PWMINTEN); },
         [this](std::uint32_t, std::uint32_t) { registers().value(PWMISC) = 0; }},
        {"PWMSTATUS", PWMSTATUS, 0, 0, Access::ReadOnly},
        {"PWMFAULTVAL", PWMFAULTVAL, 0, PWM_OUTPUT_BITS},
        {"PWMENUPD",
         PWMENUPD,
         0,
         0xFFFF,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { enableWritten(); }},
    };
    for (unsigned g = 0; g < kGenerators; ++g) {
        const std::string n = std::to_string(g);
        const std::uint32_t base = PWM_GEN(g);
        rows.push_back({"PWM" + n + "CTL",
                        base + PWMnCTL,
                        0,
                        PWMnCTL_WRITABLE,
                        Access::ReadWrite,
                        32,
                        0,
                        {},
                        [this, g](std::uint32_t, std::uint32_t before) { controlWritten(g, before); }});
        rows.push_back({"PWM" + n + "INTEN",
                        base + PWMnINTEN,
                        0,
                        PWMnINTEN_WRITABLE,
                        Access::ReadWrite,
                        32,
                        0,
                        {},
                        [this, g](std::uint32_t, std::uint32_t) { schedule(g); }});
        rows.push_back({"PWM" + n + "RIS", base + PWMnRIS, 0, 0, Access::ReadOnly, 32, 0,
                        [this, g](std::uint32_t) { return generators_[g].ris; }});
        // Reads PWMnRIS; writing 1 clears that bit of it.
        rows.push_back({"PWM" + n + "ISC", base + PWMnISC, 0, PWMn_EVENTS, Access::ReadWrite, 32, 0,
                        [this, g](std::uint32_t) { return generators_[g].ris & genReg(g, PWMnINTEN); },
                        [this, g](std::uint32_t written, std::uint32_t) {
                            // The raw bits live in the generator, not in the table: writing 0x1
                            // clears bit 0 of ris and leaves the others. The table's copy goes
                            // back to 0, as reads are computed.
                            generators_[g].ris &= ~(written & PWMn_EVENTS);
                            registers().value(PWM_GEN(g) + PWMnISC) = 0;
                            updateLines();
                        }});
        rows.push_back({"PWM" + n + "COUNT", base + PWMnCOUNT, 0, 0, Access::ReadOnly, 32, 0,
                        [this, g](std::uint32_t) { return countNow(g); }});
        for (unsigned b = 0; b < kBuffered; ++b)
            rows.push_back(
                {"PWM" + n + kBufferedRegisters[b].name,
                 base + kBufferedRegisters[b].offset,
                 0,
                 kBufferedRegisters[b].bits,
                 Access::ReadWrite,
                 32,
                 0,
                 {},
                 [this, g, b](std::uint32_t, std::uint32_t) { bufferedWritten(g, static_cast<Buffered>(b)); }});
        rows.push_back({"PWM" + n + "FLTSRC0", base + PWMnFLTSRC0, 0, PWMnFLTSRC0_WRITABLE});
        rows.push_back({"PWM" + n + "FLTSRC1", base + PWMnFLTSRC1, 0, PWMnFLTSRC1_WRITABLE});
        rows.push_back({"PWM" + n + "MINFLTPER", base + PWMnMINFLTPER, 0, PWMnMINFLTPER_WRITABLE});
        const std::uint32_t fault = PWM_GEN_FAULT(g);
        rows.push_back({"PWM" + n + "FLTSEN", fault + PWMnFLTSEN, 0, PWMnFLTSEN_WRITABLE});
        rows.push_back(
            {"PWM" + n + "FLTSTAT0", fault + PWMnFLTSTAT0, 0, PWMnFLTSRC0_WRITABLE, Access::WriteOneToClear});
        rows.push_back(
            {"PWM" + n + "FLTSTAT1", fault + PWMnFLTSTAT1, 0, PWMnFLTSRC1_WRITABLE, Access::WriteOneToClear});
    }
    rows.push_back({"PWMPP", PWMPP, PWMPP_RESET, 0, Access::ReadOnly});
    define(std::move(rows));
}

std::vector<Signal<bool>*> Pwm::interruptLines() {
    return {&lines_[0], &lines_[1], &lines_[2], &lines_[3], &lines_[kFaultLine]};
}

void Pwm::reset() {
    RegisterBlock::reset();
    for (Generator& gen : generators_) {
        // Cancelled before the generator is overwritten, since the event ids are lost with it and
        // the callbacks would then act on the fresh state.
        clock_.cancel(gen.event);
        clock_.cancel(gen.riseA);
        clock_.cancel(gen.riseB);
        gen = Generator{};
    }
    enabledOutputs_ = pendingEnables_ = 0;
    // outputs_ and the line levels are not cleared by hand: the two updates compare them with the
    // reset state and so emit a change for whatever was high.
    updateOutputs();
    updateLines();
}

void Pwm::addState(BlockState& state) const {
    RegisterBlock::addState(state);
    for (unsigned g = 0; g < kGenerators; ++g) {
        const Generator& gen = generators_[g];
        const std::string n = "generator " + std::to_string(g) + " ";
        for (unsigned b = 0; b < kBuffered; ++b)
            state.emplace_back(n + kBufferedRegisters[b].name + " in force", gen.active[b]);
        state.insert(state.end(), {{n + "local pending", gen.localPending},
                                   {n + "global pending", gen.globalPending},
                                   {n + "running", gen.running},
                                   {n + "tick", gen.tick},
                                   {n + "phase", gen.phase},
                                   {n + "held", gen.held},
                                   {n + "held down", gen.heldDown},
                                   {n + "events taken at", gen.lastEventTick},
                                   {n + "pwmA", gen.pwmA},
                                   {n + "pwmB", gen.pwmB},
                                   {n + "pwmA'", gen.deadA},
                                   {n + "pwmB'", gen.deadB},
                                   {n + "raw interrupts", gen.ris}});
    }
    state.insert(state.end(),
                 {{"outputs enabled", enabledOutputs_}, {"enables pending", pendingEnables_}, {"outputs", outputs_}});
    for (unsigned n = 0; n < lines_.size(); ++n) state.emplace_back("line " + std::to_string(n), lineLevels_[n]);
}

bool Pwm::readIsSteady(std::uint32_t offset) {
    // A running counter's value moves with time though no event marks each step, so two reads of
    // PWMnCOUNT may differ with nothing happening between them.
    for (unsigned g = 0; g < kGenerators; ++g)
        if (offset == PWM_GEN(g) + PWMnCOUNT && generators_[g].running) return false;
    return RegisterBlock::readIsSteady(offset);
}

// --- The counter

PwmCounter Pwm::counter(unsigned g) const {
    const Generator& gen = generators_[g];
    // The mode comes straight from PWMnCTL while LOAD and the compares are the values in force. A
    // change of any of them changes what a stored phase means, so a running generator has to be
    // anchored anew.
    return {(genReg(g, PWMnCTL) & PWMnCTL_MODE) != 0, gen.active[Load], gen.active[CmpA], gen.active[CmpB]};
}

std::uint64_t Pwm::phaseAt(unsigned g, std::uint64_t tick) const {
    const Generator& gen = generators_[g];
    // With phase 3 at anchor tick 100 and a period of 8, tick 110 gives (3 + 10) % 8 = 5. The
    // subtraction is unsigned, so tick must not lie before the anchor.
    return (gen.phase + (tick - gen.tick)) % counter(g).period();
}

std::uint32_t Pwm::countNow(unsigned g) const {
    const Generator& gen = generators_[g];
    return gen.running ? counter(g).valueAt(phaseAt(g, now())) : gen.held;
}

void Pwm::freeze(unsigned g) {
    Generator& gen = generators_[g];
    if (!gen.running) return;
    const PwmCounter c = counter(g);
    const std::uint64_t phase = phaseAt(g, now());
    // The direction is kept with the value because an up/down counter passes the same value twice
    // in a period. Both are worked out before running is cleared and while the old mode and LOAD
    // still apply.
    gen.held = c.valueAt(phase);
    gen.heldDown = c.downAt(phase);
    gen.running = false;
    clock_.cancel(gen.event);
    clock_.cancel(gen.riseA);
    clock_.cancel(gen.riseB);
    gen.event = gen.riseA = gen.riseB = 0;
}

void Pwm::restart(unsigned g, std::uint64_t tick, std::uint32_t value, bool down) {
    Generator& gen = generators_[g];
    gen.running = true;
    // Makes tick the new anchor and the point from which the search for events starts. The mode
    // and the values in force must be final by now, as phaseOf works with them.
    gen.tick = gen.lastEventTick = tick;
    gen.phase = counter(g).phaseOf(value, down);
    schedule(g);
}

// --- Register writes

void Pwm::controlWritten(unsigned g, std::uint32_t before) {
    Generator& gen = generators_[g];
    const std::uint32_t ctl = genReg(g, PWMnCTL);
    if (gen.running) {
        // The counter stops where the mode it ran in had it, then goes on under the new mode.
        const std::uint32_t written = ctl;
        // freeze() learns the mode through counter(), which reads PWMnCTL from the table, where
        // the new value already stands. The old value is put back for that call only; otherwise
        // the elapsed ticks would be turned into a count under the wrong mode.
        registers().value(PWM_GEN(g) + PWMnCTL) = before;
        freeze(g);
        registers().value(PWM_GEN(g) + PWMnCTL) = written;
    }
    // A stopped counter reaches no 0 at which pending writes could be taken, so disabling takes
    // them all at once, the global ones too. The held value stays, and enabling again goes on from
    // it.
    if (ctl & PWMnCTL_ENABLE)
        restart(g, now(), gen.held, gen.heldDown);
    else
        applyPending(g, true);
}

unsigned Pwm::updateMode(unsigned g, Buffered which) const {
    const std::uint32_t ctl = genReg(g, PWMnCTL);
    const auto twoBits = [ctl](unsigned shift) {
        // The shift binds tighter than the mask. A field value that is neither local nor global
        // counts as immediate.
        const std::uint32_t mode = ctl >> shift & PWMENUPD_M;
        return mode == PWM_UPD_LOCAL || mode == PWM_UPD_GLOBAL ? mode : PWM_UPD_IMMEDIATE;
    };
    switch (which) {
    case Load: return ctl & PWMnCTL_LOADUPD ? PWM_UPD_GLOBAL : PWM_UPD_LOCAL;
    case CmpA: return ctl & PWMnCTL_CMPAUPD ? PWM_UPD_GLOBAL : PWM_UPD_LOCAL;
    case CmpB: return ctl & PWMnCTL_CMPBUPD ? PWM_UPD_GLOBAL : PWM_UPD_LOCAL;
    case GenA: return twoBits(PWMnCTL_GENAUPD_SHIFT);
    case GenB: return twoBits(PWMnCTL_GENBUPD_SHIFT);
    case DbCtl: return twoBits(PWMnCTL_DBCTLUPD_SHIFT);
    case DbRise: return twoBits(PWMnCTL_DBRISEUPD_SHIFT);
    case DbFall: return twoBits(PWMnCTL_DBFALLUPD_SHIFT);
    case kBuffered: break;
    }
    return PWM_UPD_IMMEDIATE;
}

void Pwm::bufferedWritten(unsigned g, Buffered which) {
    Generator& gen = generators_[g];
    const std::uint32_t bit = 1u << which;
    // A new write replaces an earlier one still waiting, and the mode set now decides when it
    // takes effect, so the register must not stay marked under the old mode.
    gen.localPending &= ~bit;
    gen.globalPending &= ~bit;
    const unsigned mode = updateMode(g, which);
    // LOAD and the compares are never immediate while the counter runs, since updateMode gives
    // them only local or global. Their values in force thus change at a 0, where takeEvents can
    // move the anchor, and not in the middle of a period.
    if (!gen.running || mode == PWM_UPD_IMMEDIATE) {
        gen.active[which] = genReg(g, kBufferedRegisters[which].offset);
        if (which == DbCtl) deadBand(g);
    } else if (mode == PWM_UPD_LOCAL) {
        gen.localPending |= bit;
    } else {
        gen.globalPending |= bit;
    }
    schedule(g);
}

// Copies waiting registers into force: the local ones always, the global ones only when `global`
// says that a synchronization was asked for or the counter is stopped. The value taken is what the
// register holds now. Clearing the GLOBALSYNC bit shows the firmware that the request is done.
void Pwm::applyPending(unsigned g, bool global) {
    Generator& gen = generators_[g];
    std::uint32_t bits = gen.localPending;
    gen.localPending = 0;
    if (global) {
        bits |= gen.globalPending;
        gen.globalPending = 0;
        registers().value(PWMCTL) &= ~PWMCTL_GLOBALSYNC(g);
    }
    for (unsigned b = 0; b < kBuffered; ++b)
        if (bits & (1u << b)) gen.active[b] = genReg(g, kBufferedRegisters[b].offset);
    if (bits & (1u << DbCtl)) deadBand(g);
    // The two outputs' enables that wait for this generator.
    std::uint32_t taken = 0;
    // Generator g feeds outputs 2g and 2g + 1. If outputs 2 and 3 both wait on generator 1, output
    // 2 in local mode and output 3 in global, a 0 without a global request gives taken = 0x4 and
    // output 3 goes on waiting.
    for (unsigned n = 2 * g; n < 2 * g + 2; ++n) {
        const std::uint32_t mode = reg(PWMENUPD) >> PWMENUPD_SHIFT(n) & PWMENUPD_M;
        if ((pendingEnables_ >> n & 1u) && (mode != PWM_UPD_GLOBAL || global)) taken |= 1u << n;
    }
    if (taken) {
        enabledOutputs_ = (enabledOutputs_ & ~taken) | (reg(PWMENABLE) & taken);
        pendingEnables_ &= ~taken;
        updateOutputs();
    }
}

void Pwm::globalSyncWritten() {
    for (unsigned g = 0; g < kGenerators; ++g) {
        if (!(reg(PWMCTL) & PWMCTL_GLOBALSYNC(g))) continue;
        // A running generator takes its writes at its next 0, which the request may only now have
        // made worth waking for.
        if (generators_[g].running)
            schedule(g);
        else
            applyPending(g, true);
    }
}

void Pwm::syncWritten(std::uint32_t written) {
    for (unsigned g = 0; g < kGenerators; ++g) {
        if (!(written & PWMSYNC_SYNC(g))) continue;
        Generator& gen = generators_[g];
        // Sets the counter to 0, counting up. A running one needs a new anchor and a new event;
        // for a stopped one it is enough to change the value from which it will start.
        if (gen.running) {
            freeze(g);
            restart(g, now(), 0, false);
        } else {
            gen.held = 0;
            gen.heldDown = false;
        }
    }
}

void Pwm::enableWritten() {
    const std::uint32_t changed = (reg(PWMENABLE) ^ enabledOutputs_) & PWM_OUTPUT_BITS;
    std::uint32_t atOnce = 0;
    // The waiting set is built anew from the difference between PWMENABLE and the enables in
    // force. If output 0 is on, is written off in local mode and is written on again before the 0,
    // nothing differs and nothing waits. A write to PWMENUPD sorts the waiting outputs again in
    // the same way.
    pendingEnables_ = 0;
    for (unsigned n = 0; n < kOutputs; ++n) {
        if (!(changed >> n & 1u)) continue;
        const std::uint32_t mode = reg(PWMENUPD) >> PWMENUPD_SHIFT(n) & PWMENUPD_M;
        if (!generators_[n / 2].running || (mode != PWM_UPD_LOCAL && mode != PWM_UPD_GLOBAL))
            atOnce |= 1u << n;
        else
            pendingEnables_ |= 1u << n;
    }
    // atOnce holds only bits that differ from PWMENABLE, so flipping them gives the written value.
    enabledOutputs_ ^= atOnce;
    updateOutputs();
    for (unsigned g = 0; g < kGenerators; ++g) schedule(g);
}

// --- Events

std::uint32_t Pwm::interest(unsigned g) const {
    const Generator& gen = generators_[g];
    const std::uint32_t inten = genReg(g, PWMnINTEN);
    // Collects the events worth a clock event: those that act on an output, raise an enabled
    // interrupt or trigger the ADC. The trigger enables have the same layout as the interrupt
    // enables, PWMnINTEN_TR_SHIFT bits higher. Other events pass unnoticed, which is harmless
    // since the count is computed when read.
    std::uint32_t events = actingEvents(gen.active[GenA]) | actingEvents(gen.active[GenB]) | (inten & PWMn_EVENTS) |
                           (inten >> PWMnINTEN_TR_SHIFT & PWMn_EVENTS);
    const bool syncAsked = reg(PWMCTL) & PWMCTL_GLOBALSYNC(g);
    // Writes and enables that wait are taken at 0, so the counter must wake there even if no
    // action or interrupt uses it. For generator 1 a pendingEnables_ of 0x8 gives 0x8 >> 2 & 0x3 =
    // 2, so output 3 is waiting.
    if (gen.localPending || (syncAsked && gen.globalPending) || (pendingEnables_ >> (2 * g) & 0x3u))
        events |= PWMn_CNTZERO;
    return events;
}

void Pwm::schedule(unsigned g) {
    Generator& gen = generators_[g];
    // A generator has one event at a time. Dropping the old one first lets any code that changes
    // the interest call this freely.
    clock_.cancel(gen.event);
    gen.event = 0;
    if (!gen.running) return;
    // Starts no earlier than the tick handled last, so that tick is not searched again should
    // now() still read below it.
    const std::uint64_t from = std::max(gen.lastEventTick, now());
    const auto clocks = counter(g).clocksToNext(phaseAt(g, from), interest(g));
    if (!clocks) return;
    const std::uint64_t at = from + *clocks;
    gen.event = pwmClock_.scheduleAt(at, [this, g, at] {
        generators_[g].event = 0;
        // The tick is the one computed when scheduling, not read from the clock again, so
        // takeEvents finds the phase the search aimed at.
        generators_[g].lastEventTick = at;
        takeEvents(g);
    });
}

void Pwm::takeEvents(unsigned g) {
    Generator& gen = generators_[g];
    const std::uint64_t tick = gen.lastEventTick;
    std::uint32_t events = counter(g).eventsAt(phaseAt(g, tick));
    // Pending values are taken before the actions are worked out, so a new GENA or compare already
    // counts at this 0. The events are then read again, because new LOAD or compare values can
    // change which of them fall on this tick.
    if (events & PWMn_CNTZERO) {
        const std::uint32_t load = gen.active[Load];
        applyPending(g, reg(PWMCTL) & PWMCTL_GLOBALSYNC(g));
        // Without a new anchor the ticks since the old one would be wrapped by the new period.
        // After 200 ticks, a period going from 100 to 60 would turn a remainder of 200 % 100 = 0
        // into 200 % 60 = 20, and the counter would jump.
        if (gen.active[Load] != load) {
            // The new period starts from this 0.
            gen.tick = tick;
            gen.phase = counter(g).phaseOf(0, false);
        }
        events = counter(g).eventsAt(phaseAt(g, tick));
    }
    const std::uint32_t inten = genReg(g, PWMnINTEN);
    // Only events enabled at this moment reach ris, so enabling an interrupt later does not bring
    // up events that have passed.
    const std::uint32_t raised = events & inten & PWMn_EVENTS;
    if (raised & ~gen.ris) {
        gen.ris |= raised;
        updateLines();
    }
    // Reads as events & (inten >> shift). Several trigger events on one tick make a single
    // trigger.
    if (events & inten >> PWMnINTEN_TR_SHIFT) adcTriggered.emit(g);
    setSignals(g, acted(gen.active[GenA], events, gen.pwmA), acted(gen.active[GenB], events, gen.pwmB));
    schedule(g);
}

bool Pwm::acted(std::uint32_t actions, std::uint32_t events, bool level) {
    // The first event in priority order that has an action decides, and the rest are ignored. With
    // compare B down set to high and compare A down set to low on the same tick, B comes first and
    // the result is true. The break leaves only the switch, so an event without an action passes
    // the choice on.
    for (const EventAction& e : kByPriority) {
        if (!(events & e.event)) continue;
        switch (actions >> e.shift & PWMnGEN_ACT_M) {
        case PWM_ACT_INVERT: return !level;
        case PWM_ACT_LOW: return false;
        case PWM_ACT_HIGH: return true;
        default: break;  // does nothing: the next event acts
        }
    }
    return level;
}

// Takes the generator's new raw levels. With the dead band on, both outputs follow pwmA and pwmB
// is only remembered: an edge lowers one output at once and raises the other after its delay, so
// the two are never high together. Without an edge a delay under way runs on.
void Pwm::setSignals(unsigned g, bool a, bool b) {
    Generator& gen = generators_[g];
    const bool rose = !gen.pwmA && a, fell = gen.pwmA && !a;
    gen.pwmA = a;
    gen.pwmB = b;
    if (!(gen.active[DbCtl] & PWMnDBCTL_ENABLE)) {
        gen.deadA = a;
        gen.deadB = b;
    } else if (rose) {
        gen.deadB = false;
        clock_.cancel(gen.riseB);
        gen.riseB = 0;
        riseDelayed(g, true);
    } else if (fell) {
        gen.deadA = false;
        // Drops a rise that has not come yet. If pwmA is high for 4 ticks and DBRISE is 10, pwmA'
        // stays low for the whole pulse instead of rising after pwmA has fallen.
        clock_.cancel(gen.riseA);
        gen.riseA = 0;
        riseDelayed(g, false);
    }
    updateOutputs();
}

// Called when DBCTL comes into force. The outputs go straight to the levels they would settle at,
// without a delay, and rises timed under the old setting are dropped.
void Pwm::deadBand(unsigned g) {
    Generator& gen = generators_[g];
    clock_.cancel(gen.riseA);
    clock_.cancel(gen.riseB);
    gen.riseA = gen.riseB = 0;
    const bool on = gen.active[DbCtl] & PWMnDBCTL_ENABLE;
    gen.deadA = gen.pwmA;
    gen.deadB = on ? !gen.pwmA : gen.pwmB;
    updateOutputs();
}

void Pwm::riseDelayed(unsigned g, bool outputA) {
    Generator& gen = generators_[g];
    const std::uint32_t delay = gen.active[outputA ? DbRise : DbFall];
    bool& signal = outputA ? gen.deadA : gen.deadB;
    Clock::EventId& event = outputA ? gen.riseA : gen.riseB;
    // Without a delay no event is made and the outputs are not updated here; setSignals does that
    // once both signals are set.
    if (delay == 0) {
        signal = true;
        return;
    }
    // The delay is counted in PWM clocks from the edge, with the value in force at that moment: 5
    // at tick 200 raises the signal at tick 205, even if DBRISE changes in between.
    event = pwmClock_.scheduleAt(now() + delay, [this, g, outputA] {
        Generator& later = generators_[g];
        (outputA ? later.riseA : later.riseB) = 0;
        (outputA ? later.deadA : later.deadB) = true;
        updateOutputs();
    });
}

// --- Outputs and interrupts

void Pwm::updateOutputs() {
    std::uint32_t levels = 0;
    for (unsigned n = 0; n < kOutputs; ++n) {
        const Generator& gen = generators_[n / 2];
        const bool signal = n % 2 == 0 ? gen.deadA : gen.deadB;
        const bool inverted = reg(PWMINVERT) >> n & 1u;
        // The inversion applies to enabled outputs only; a disabled one is low whatever PWMINVERT
        // says.
        if ((enabledOutputs_ >> n & 1u) && signal != inverted) levels |= 1u << n;
    }
    const std::uint32_t changed = levels ^ outputs_;
    // Stored before the signals go out, so that a listener which leads back into this function
    // compares with the new levels and does not emit the same change twice.
    outputs_ = levels;
    for (unsigned n = 0; n < kOutputs; ++n)
        if (changed >> n & 1u) outputChanged.emit(n, (levels >> n & 1u) != 0);
}

std::uint32_t Pwm::moduleRawStatus() const {
    // A generator's bit is computed from its raw and enabled events, not latched, so it falls once
    // they are cleared in PWMnISC.
    std::uint32_t status = 0;
    for (unsigned g = 0; g < kGenerators; ++g)
        if (generators_[g].ris & genReg(g, PWMnINTEN)) status |= PWMINT_PWM(g);
    return status;
}

void Pwm::updateLines() {
    const std::uint32_t status = moduleRawStatus() & reg(PWMINTEN);
    for (unsigned n = 0; n < lines_.size(); ++n) {
        // The test of n comes first because PWMINT_PWM is meant for generators; the line at
        // kFaultLine has index kGenerators and so stays low.
        const bool high = n < kGenerators && (status & PWMINT_PWM(n));
        if (high == lineLevels_[n]) continue;
        lineLevels_[n] = high;
        lines_[n].emit(high);
    }
}

}  // namespace sim
