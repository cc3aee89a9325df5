#pragma once
// Bound on nested blink cycles. A line completed during a blink cycle is interpreted inside it and
// may start a blink cycle of its own; a line completed inside that nested cycle is still
// interpreted but starts no further cycle, so the stack stays bounded however much is typed.

class BlinkCycle {
public:
    static constexpr int kMaxDepth = 2;  // the main loop's cycle and one nested in it

    BlinkCycle() { ++depth_; }
    ~BlinkCycle() { --depth_; }
    BlinkCycle(const BlinkCycle&) = delete;
    BlinkCycle& operator=(const BlinkCycle&) = delete;

    // True while one more blink cycle may start.
    static bool mayStart() { return depth_ < kMaxDepth; }
    static int depth() { return depth_; }

private:
    static inline int depth_ = 0;
};
