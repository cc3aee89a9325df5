#pragma once
// One pass of thermal's frame loop: acquire a frame, print its 768 words as 24 lines of 32
// five-digit numbers, sum its border and whole, light the LED against the threshold, and
// calibrate the threshold on the twenty-first frame.
void framePass();
