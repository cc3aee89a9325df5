#pragma once
// How the sensor library hands on a bus operation's return code: success stays 0, the error
// bits (positive) become negative, -1 stays -1.
inline int busResult(int code) { return code > 0 ? -code : code; }
