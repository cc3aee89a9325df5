/*
 * The second of two sensor reads fills mlx90640Frame, whose words go unsigned into
 * obj_Temperature_Image; one walk over that image prints it and gathers the border sums and the
 * total. The mean is compared with check before check may be recalibrated, so a new threshold
 * first acts on the following pass. Everything passes through globals, and mlx90640 must already
 * hold the extracted parameters.
 */
#include "thermal/frame_loop.h"

#include "board/led.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/uart.h"
#include "platform/sysctl.h"
#include "platform/uart.h"
#include "thermal/globals.h"
#include "thermal/sensorbus/console.h"

namespace {

constexpr std::uint32_t kDelayBetweenReads = 100000;  // 300,000 cycles, 18.75 ms at 16 MHz
constexpr float kTaOffset = 8.0f;
constexpr float kPixels = MLX90640_PIXELS;
constexpr std::int32_t kCalibrationFrame = 20;  // count during the twenty-first frame
constexpr std::int32_t kLastCount = 23;
constexpr double kCalibrationPercent = 99.7;
constexpr double kPercent = 100.0;
constexpr int kLastColumn = kImageColumns - 1;
constexpr int kLastRow = kImageRows - 1;

void put(char c) { UARTCharPut(UART0_BASE, static_cast<unsigned char>(c)); }

}  // namespace

void framePass() {
    // Of two frames read 18.75 ms apart only the second is used.
    status6 = MLX90640_GetFrameData(kSensorAddress, mlx90640Frame);
    SysCtlDelay(kDelayBetweenReads);
    status6 = MLX90640_GetFrameData(kSensorAddress, mlx90640Frame);
    vdd = MLX90640_GetVdd(mlx90640Frame, &mlx90640);
    tr = MLX90640_GetTa(mlx90640Frame, &mlx90640) - kTaOffset;

    // The cast keeps the 16 bits and drops the sign: a word of -1 is stored, printed and summed as
    // 65535.
    int i = 0;
    for (int j = 0; j < kImageRows; ++j)
        for (int k = 0; k < kImageColumns; ++k)
            obj_Temperature_Image[j][k] = static_cast<std::uint16_t>(mlx90640Frame[i++]);

    float avg = 0.0f;  // single precision: it rounds once past 2^24
    ucol = dcol = lrow = rrow = 0;
    for (int j = 0; j < kImageRows; ++j) {
        for (int k = 0; k < kImageColumns; ++k) {
            const std::uint16_t v = obj_Temperature_Image[j][k];
            uart_write(v);
            avg = avg + v;
            put(' ');
            // The corners belong to the columns.
            if (k == 0)
                lrow += v;
            else if (k == kLastColumn)
                rrow += v;
            else if (j == 0)
                ucol += v;
            else if (j == kLastRow)
                dcol += v;
        }
        put('\n');
        put('\r');
    }
    l = lrow;
    r = rrow;
    u = ucol;
    d = dcol;

    avg2 = avg / kPixels;
    // One write replaces both colour bits, so the former colour goes out; a mean equal to check
    // gives red.
    reg::write(GPIO_PORTF_BASE + GPIODATA_ALL, static_cast<float>(check) < avg2 ? LED_GREEN : LED_RED);
    // A mean of 50000 sets check to 49850, leaving a steady scene just above the threshold.
    if (count == kCalibrationFrame)
        check = static_cast<std::int32_t>(static_cast<double>(avg2) * kCalibrationPercent / kPercent);
    // Stopping at 23, past the calibration count, keeps the test above from matching a second
    // time.
    if (count < kLastCount) count += 1;
}
