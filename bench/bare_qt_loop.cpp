// bare_qt_loop MODE [SECONDS]: the yardstick for the readout's CPU use. A
// plain Qt program with a 10 ms QTimer and a maximised window, run for
// SECONDS (default 10), that prints its ticks per second at the end.
//
//   idle    the tick does nothing
//   labels  the tick sets the texts of eight labels to new numbers, in the
//           readout's value font (Arial bold, 30 points), where the readout
//           shows its eight moving values
//   read    the tick reads the device once, as the readout's tick does
//           first (quellvanz.dll, through the program's own loader and
//           guarded call), and does nothing with what it read
//
// scripts/measure-run runs both beside the readout and prints the ratios of
// their CPU use.

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/fp.h"
#include "bench/bare_device.h"

using bench::OpenDevice;
using bench::ReadDevice;

int main(int argc, char** argv)
{
    const bool labels = argc > 1 && std::strcmp(argv[1], "labels") == 0;
    const bool read = argc > 1 && std::strcmp(argv[1], "read") == 0;
    if (argc > 1 && !labels && !read && std::strcmp(argv[1], "idle") != 0) {
        std::fprintf(stderr, "usage: bare_qt_loop idle|labels|read [SECONDS]\n");
        return 2;
    }
    common::fp::UseProgramControlWords();
    qv_sensorwert_fn sensorwert = nullptr;
    if (read && !(sensorwert = OpenDevice())) {
        std::fprintf(stderr, "bare_qt_loop: no device library to read\n");
        return 1;
    }
    std::array<double, 40> readings{};
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("bare Qt loop"));
    QFont valueFont(QStringLiteral("Arial"));
    valueFont.setPixelSize(40);
    valueFont.setBold(true);
    std::array<QLabel*, 8> value{};
    for (int ch = 0; ch < 8; ++ch) {
        value[ch] = new QLabel(QStringLiteral("0"), &window);
        value[ch]->setFont(valueFont);
        value[ch]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value[ch]->setGeometry(231, 20 + 60 * ch, 300, 46);
    }

    long ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (read)
            ReadDevice(sensorwert, readings);
        if (!labels)
            return;
        for (int ch = 0; ch < 8; ++ch)
            value[ch]->setText(QString::number(1500.0 + 0.137 * static_cast<double>(ticks * (ch + 1)), 'f', 3));
    });

    QElapsedTimer clock;
    QTimer::singleShot(seconds * 1000, &application, &QApplication::quit);
    window.showMaximized();
    timer.start();
    clock.start();
    const int status = application.exec();
    std::printf("%.1f ticks/s\n", static_cast<double>(ticks) * 1000.0 / static_cast<double>(clock.elapsed()));
    return status;
}
