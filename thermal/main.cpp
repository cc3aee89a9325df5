// thermal: reads frames from the MLX90640 on I2C3, prints each frame's 768 raw words on the
// console and lights the LED green while the mean word is above a threshold, red otherwise.
#include "platform/mlx90640/i2c_driver.h"
#include "platform/mlx90640/mlx90640_api.h"
#include "thermal/frame_loop.h"
#include "thermal/globals.h"
#include "thermal/gpio_init.h"
#include "thermal/sensorbus/console.h"

int main() {
    count = 0;
    MLX90640_I2CInit();
    InitConsole();
    sta = MLX90640_DumpEE(kSensorAddress, eeMLX90640);
    status4 = MLX90640_ExtractParameters(eeMLX90640, &mlx90640);
    curRR = MLX90640_GetRefreshRate(kSensorAddress);
    mode = MLX90640_GetCurMode(kSensorAddress);
    GPIO_INIT();
    status4 = MLX90640_SynchFrame(kSensorAddress);
    t = MLX90640_TriggerMeasurement(kSensorAddress);

    for (;;) framePass();
}
